// The level plan window "育成計画": opened with Ctrl+L, its table and chart
// against the core's plan of the same build, refusals beside the order field,
// following the main window live, a double-click or Return loading a level
// as one undo step, Ctrl+C's text, the chart's tooltip, keyboard use and
// what a screen reader reads.
#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "app/plan_window.h"
#include "app/planner.h"
#include "charfile/level_plan.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// Ctrl+L in the main window; returns the plan window it opened.
PlanWindow* Open(Harness& h) {
  // The offscreen platform moves activation only when told.
  QApplication::setActiveWindow(&h.window());
  QTest::keyClick(&h.window(), Qt::Key_L, Qt::ControlModifier);
  PlanWindow* plan = h.window().plan().window();
  if (plan != nullptr && !QTest::qWaitForWindowExposed(plan)) return nullptr;
  return plan;
}

template <typename T>
T* Child(PlanWindow* w, const QString& name) {
  return w->findChild<T*>(name);
}

QLineEdit* OrderField(PlanWindow* w) {
  return Child<QLineEdit>(w, QStringLiteral("Txt_PlanOrder"));
}

// Types an order as a user does: the field emptied, then each character; a
// text beyond ASCII comes as an input method commits it.
void TypeOrder(PlanWindow* w, const QString& order) {
  QLineEdit* field = OrderField(w);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  bool ascii = true;
  for (QChar c : order) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    QTest::keyClicks(field, order);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(order);
    QApplication::sendEvent(field, &commit);
  }
}

// The core's plan of the main window's build with the window's box levels.
LevelPlan CorePlan(Harness& h, const QString& order, const BoxLevels& boxes) {
  SilentNotifier silent;
  const std::optional<SpendingOrder> o = ReadSpendingOrder(order.toStdString()).order;
  return PlanLevels(h.window().sheet(), o.value_or(SpendingOrder{}), boxes, silent);
}

// The table's text as the core's rows give it: the header, then per level
// the level, its figures (a refused one: the reason) and the steps reached.
QString CoreTable(const LevelPlan& plan, const SpendingOrder& order) {
  QStringList head{QStringLiteral("Level")};
  for (const Figure* f : PlanFigures()) head << QString::fromStdString(FigureName(*f));
  head << QStringLiteral("到達");
  QString text = head.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (const PlanRow& row : plan.rows) {
    QStringList cells{QString::number(row.level)};
    for (const Figure* f : PlanFigures()) cells << QString::fromStdString(PlanCell(row, *f));
    if (!row.state) cells[1] = QString::fromStdString(row.refusal);
    QStringList reached;
    for (size_t i = 0; i < order.size(); ++i)
      if (plan.reached[i] == row.level) reached << QString::fromStdString(StepText(order[i]));
    cells << reached.join(QLatin1Char(' '));
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

QLineSeries* Series(PlanWindow* w, const QString& name) {
  for (QAbstractSeries* s : w->chart()->series())
    if (s->name() == name) return qobject_cast<QLineSeries*>(s);
  return nullptr;
}

// "" when the chart's three series hold, for every level the core plans
// without refusal, that level's life, mana and stamina, and each reached
// step has its vertical mark; otherwise the first difference.
QString ChartAgainstCore(PlanWindow* w, const LevelPlan& plan, const SpendingOrder& order) {
  const std::pair<const char*, ControlId> series[] = {
      {"ライフ", {Ctl::Lbl_LIFE}}, {"マナ", {Ctl::Lbl_MANA}}, {"スタミナ", {Ctl::Lbl_STAMINA}}};
  for (const auto& [name, id] : series) {
    QLineSeries* s = Series(w, QString::fromUtf8(name));
    if (s == nullptr) return QStringLiteral("no series ") + QString::fromUtf8(name);
    QList<QPointF> want;
    for (const PlanRow& row : plan.rows)
      if (row.state) want << QPointF(row.level, NumVal(CaptionIn(*row.state, id)));
    if (s->points() != want) return QStringLiteral("series ") + QString::fromUtf8(name);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    if (!plan.reached[i]) continue;
    QLineSeries* mark = Series(w, QString::fromStdString(StepText(order[i])));
    if (mark == nullptr || mark->count() != 2 || mark->at(0).x() != *plan.reached[i] ||
        mark->at(1).x() != *plan.reached[i])
      return QStringLiteral("no mark for ") + QString::fromStdString(StepText(order[i]));
  }
  return {};
}

class PlanTests : public QObject {
  Q_OBJECT

 private slots:
  void CtrlLOpensItBesideTheWindowWithoutBlockingIt() {
    Harness h;
    QVERIFY(h.Show());
    QVERIFY(h.window().plan().window() == nullptr);  // made at the first Ctrl+L
    // Room on the left of the main window for the plan.
    const QRect screen = h.window().screen()->availableGeometry();
    h.window().move(screen.right() - h.window().frameGeometry().width(), screen.top());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    QCOMPARE(plan->windowTitle(), QStringLiteral("育成計画"));
    QVERIFY(!plan->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Beside it, level with its top, on the screen.
    QVERIFY(plan->frameGeometry().left() < h.window().frameGeometry().left());
    QVERIFY(plan->frameGeometry().left() >= screen.left());
    QCOMPARE(plan->frameGeometry().top(), h.window().frameGeometry().top());
    QTRY_VERIFY(OrderField(plan)->hasFocus());
    // 99 levels, none spent while no order is typed.
    QCOMPARE(plan->table()->rowCount(), 99);
    QCOMPARE(plan->table()->item(98, 1)->text(), QStringLiteral("490"));
    // The main window still takes input.
    ClickBox(h, "Chk_Bonus(0)");
    QCOMPARE(h.window().sheet().State().Chk_Bonus[0], int16_t{1});
    QCOMPARE(plan->table()->item(0, 1)->text(), QStringLiteral("5"));
    // Escape closes it; Ctrl+L shows it again with its order.
    TypeOrder(plan, QStringLiteral("VIT=*"));
    QApplication::setActiveWindow(plan);
    QTRY_COMPARE(QApplication::activeWindow(), plan);
    QTest::keyClick(OrderField(plan), Qt::Key_Escape);
    QVERIFY(!plan->isVisible());
    QCOMPARE(Open(h), plan);
    QVERIFY(plan->isVisible());
    QCOMPARE(OrderField(plan)->text(), QStringLiteral("VIT=*"));
  }

  void TableAndChartAreTheCoresPlan_data() {
    QTest::addColumn<int>("class_steps");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("box");  // a box taken in the main window, or ""
    QTest::newRow("StrengthThenTheRest") << 0 << QStringLiteral("STR=20, VIT=*") << QString();
    QTest::newRow("SecondClassWithABox")
        << 1 << QStringLiteral("VIT=40, ENE=30") << QStringLiteral("Chk_Bonus(1)");
    QTest::newRow("FullWidthFromAnInputMethod")
        << 0 << QStringLiteral("ＤＥＸ＝１５、　ＥＮＥ＝＊") << QStringLiteral("Chk_Life(2)");
    QTest::newRow("UnreachableTotal") << 0 << QStringLiteral("STR=900") << QString();
  }
  void TableAndChartAreTheCoresPlan() {
    QFETCH(int, class_steps);
    QFETCH(QString, order);
    QFETCH(QString, box);
    Harness h;
    QVERIFY(h.Show());
    Spin(h, "HScr_Class", true, class_steps);
    if (!box.isEmpty()) ClickBox(h, box.toLatin1().constData());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, order);
    QCOMPARE(Child<QLabel>(plan, QStringLiteral("Lbl_PlanRefusal"))->text(), QString());

    const LevelPlan core = CorePlan(h, order, BoxLevelsOf(h.window().sheet().State()));
    const SpendingOrder steps = *ReadSpendingOrder(order.toStdString()).order;
    QCOMPARE(plan->TableText(), CoreTable(core, steps));
    QCOMPARE(ChartAgainstCore(plan, core, steps), QString());
    // Each step's first level: its row in bold, and the line above.
    QStringList line;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!steps[i].total) continue;
      const QString step = QString::fromStdString(StepText(steps[i]));
      if (core.reached[i]) {
        QVERIFY(plan->table()->item(*core.reached[i] - 1, 0)->font().bold());
        line << step + QStringLiteral(": Level ") + QString::number(*core.reached[i]);
      } else {
        line << step + QStringLiteral(": not reached by 99");
      }
    }
    QCOMPARE(Child<QLabel>(plan, QStringLiteral("Lbl_PlanReached"))->text(),
             line.join(QStringLiteral("   ")));
  }

  void RefusalsAreSaidBesideTheField_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("UnknownAttribute")
        << QStringLiteral("STR=20, LUK=5")
        << QStringLiteral("LUK=5: 能力値は STR, DEX, VIT, ENE のどれかです");
    QTest::newRow("BelowTheClassStart")
        << QStringLiteral("STR=5") << QStringLiteral("STR=5: 開始値 10 より小さくできません");
    QTest::newRow("TheRestBeforeTheLastStep")
        << QStringLiteral("VIT=*, STR=20")
        << QStringLiteral("VIT=*: 「*」（残りすべて）は最後の手順にだけ書けます");
  }
  void RefusalsAreSaidBesideTheField() {
    QFETCH(QString, order);
    QFETCH(QString, refusal);
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, QStringLiteral("DEX=30"));
    const QString shown = plan->TableText();
    // The refused order pasted whole over the good one.
    QGuiApplication::clipboard()->setText(order);
    QTest::keyClick(OrderField(plan), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(OrderField(plan), Qt::Key_V, Qt::ControlModifier);
    QLabel* said = Child<QLabel>(plan, QStringLiteral("Lbl_PlanRefusal"));
    QCOMPARE(said->text(), refusal);
    QCOMPARE(QAccessible::queryAccessibleInterface(said)->text(QAccessible::Description), refusal);
    // The last plan stays as it was; no box opens.
    QCOMPARE(plan->TableText(), shown);
    QVERIFY(h.notifier.boxes.empty());
  }

  // A refusal quotes the typed step as it was typed: markup in it is text.
  void RefusalShowsTypedTextAsText_data() {
    QTest::addColumn<QString>("order");
    QTest::newRow("Bold") << QStringLiteral("<b>LUK</b>=5");
    QTest::newRow("Entity") << QStringLiteral("STR=&lt;60&gt;");
    QTest::newRow("Image") << QStringLiteral("<img src=x>=5");
  }
  void RefusalShowsTypedTextAsText() {
    QFETCH(QString, order);
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, order);
    QLabel* said = Child<QLabel>(plan, QStringLiteral("Lbl_PlanRefusal"));
    const QString refusal = QString::fromStdString(ReadSpendingOrder(order.toStdString()).refusal);
    QVERIFY(refusal.startsWith(order + QStringLiteral(": ")));
    QCOMPARE(said->text(), refusal);
    // What the label draws: its text as a rich text document, where it
    // takes it for one.
    const Qt::TextFormat format = said->textFormat();
    QString shown = said->text();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(shown))) {
      QTextDocument document;
      document.setHtml(shown);
      shown = document.toPlainText();
    }
    QCOMPARE(shown, refusal);
  }

  // An order longer than a line edit holds by default (32,767 characters) is
  // taken whole, as the tool takes it: planned when good, and refused for
  // its own fault past that length, not for a step the field cut.
  void LongOrdersAreTakenWhole_data() {
    QTest::addColumn<QString>("last");  // the step after the long gap
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Planned") << QStringLiteral("VIT=*") << QString();
    QTest::newRow("RefusedForItsLastStep")
        << QStringLiteral("LUK=5")
        << QStringLiteral("LUK=5: 能力値は STR, DEX, VIT, ENE のどれかです");
  }
  void LongOrdersAreTakenWhole() {
    QFETCH(QString, last);
    QFETCH(QString, refusal);
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    // Blanks between the steps are read as nothing.
    const QString order = QStringLiteral("STR=20,") + QString(40000, QLatin1Char(' ')) + last;
    QVERIFY(order.size() > 32767);
    QGuiApplication::clipboard()->setText(order);
    QLineEdit* field = OrderField(plan);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text().size(), order.size());
    QLabel* said = Child<QLabel>(plan, QStringLiteral("Lbl_PlanRefusal"));
    QCOMPARE(said->text(), refusal);
    if (refusal.isEmpty()) {
      QCOMPARE(plan->order().size(), size_t{2});
      // STR 10 reaches 20 at level 3; VIT takes the rest.
      QCOMPARE(plan->table()->item(2, 2)->text(), QStringLiteral("20"));
      QCOMPARE(plan->table()->item(98, 4)->text(), QStringLiteral("490"));
    }
  }

  void FollowsTheMainWindowLive() {
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    const QString order = QStringLiteral("VIT=30, STR=*");
    TypeOrder(plan, order);
    const SpendingOrder steps = *ReadSpendingOrder(order.toStdString()).order;
    const auto agrees = [&] {
      const LevelPlan core = CorePlan(h, order, plan->box_levels());
      return plan->TableText() == CoreTable(core, steps) &&
             ChartAgainstCore(plan, core, steps).isEmpty();
    };
    // Equipment: life with equipment appears in every row.
    Spin(h, "HScr_Enchant(0)", true, 3);
    QCOMPARE(plan->table()->item(0, 8)->text(), QStringLiteral("(53)"));
    QVERIFY(agrees());
    // A box taken there counts from level 1 here, in its field too.
    ClickBox(h, "Chk_Life(0)");
    QCOMPARE(Child<QSpinBox>(plan, QStringLiteral("Num_PlanBox(3)"))->value(), 1);
    QCOMPARE(plan->table()->item(0, 7)->text(), QStringLiteral("70"));
    QVERIFY(agrees());
    // A box level the player sets stays when the box changes there.
    QSpinBox* bonus = Child<QSpinBox>(plan, QStringLiteral("Num_PlanBox(0)"));
    bonus->setFocus();
    QTest::keyClick(bonus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bonus, QStringLiteral("30"));
    QCOMPARE(plan->box_levels()[0], std::optional<int>(30));
    ClickBox(h, "Chk_Bonus(0)");
    QCOMPARE(bonus->value(), 30);
    QCOMPARE(plan->table()->item(28, 1)->text(), QStringLiteral("0"));
    QVERIFY(agrees());
    // The class: its starting values start every row.
    Spin(h, "HScr_Class", true);
    QCOMPARE(plan->table()->item(0, 2)->text(), QStringLiteral("20"));
    QVERIFY(agrees());
  }

  void DoubleClickOrReturnLoadsALevelAsOneUndoStep() {
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h, 4);
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, QStringLiteral("DEX=40, VIT=*"));
    const SheetState before = h.window().sheet().Snapshot();
    QTableWidget* table = plan->table();
    table->scrollToItem(table->item(19, 0));
    const QRect cell = table->visualItemRect(table->item(19, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(Differs(h, *plan->plan().rows[19].state), QString());
    QCOMPARE(h.Text(QStringLiteral("Lbl_LV")), QStringLiteral("20"));
    // One step back is the build before.
    const size_t steps = h.window().editor().UndoCount();
    // Back to the main window (the offscreen platform moves activation only
    // when told), and Ctrl+Z there.
    QApplication::setActiveWindow(&h.window());
    QTRY_COMPARE(QApplication::activeWindow(), &h.window());
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.window().editor().UndoCount(), steps - 1);
    QCOMPARE(Differs(h, before), QString());
    // Return on a row the keyboard chose.
    QApplication::setActiveWindow(plan);
    QTRY_COMPARE(QApplication::activeWindow(), plan);
    table->setFocus();
    table->setCurrentCell(59, 0);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(Differs(h, *plan->plan().rows[59].state), QString());
    QVERIFY(h.notifier.boxes.empty());
  }

  // Return, and the keypad's Enter as a keyboard sends it (with the keypad's
  // flag), load the chosen row; with Ctrl or Shift held they do not.
  void ReturnOrEnterLoadsTheChosenRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("loads");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("KeypadEnter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("EnterWithoutTheKeypadFlag") << int(Qt::Key_Enter) << int(Qt::NoModifier) << true;
    QTest::newRow("CtrlReturn") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("ShiftKeypadEnter")
        << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << false;
  }
  void ReturnOrEnterLoadsTheChosenRow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, loads);
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, QStringLiteral("DEX=40, VIT=*"));
    const SheetState before = h.window().sheet().Snapshot();
    const size_t steps = h.window().editor().UndoCount();
    QTableWidget* table = plan->table();
    table->setFocus();
    table->setCurrentCell(44, 0);
    QTest::keyClick(table, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    if (loads) {
      QCOMPARE(Differs(h, *plan->plan().rows[44].state), QString());
      QCOMPARE(h.Text(QStringLiteral("Lbl_LV")), QStringLiteral("45"));
      QCOMPARE(h.window().editor().UndoCount(), steps + 1);
    } else {
      QCOMPARE(Differs(h, before), QString());
      QCOMPARE(h.window().editor().UndoCount(), steps);
    }
    QVERIFY(h.notifier.boxes.empty());
  }

  void CtrlCCopiesTheTableWithItsHeader() {
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    const QString order = QStringLiteral("STR=25, ENE=*");
    TypeOrder(plan, order);
    QGuiApplication::clipboard()->clear();
    plan->table()->setFocus();
    QTest::keyClick(plan->table(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, CoreTable(CorePlan(h, order, plan->box_levels()),
                               *ReadSpendingOrder(order.toStdString()).order));
    QVERIFY(copied.startsWith(QStringLiteral(
        "Level\tBonus\tSTR\tDEX\tVIT\tENE\tSTAMINA\tLIFE\tLIFE 追加込み\tMANA\tMANA 追加込み\t"
        "ManaHeal /s\t到達\n1\t0\t10\t10\t10\t10\t80\t50\t\t20\t\t0.2/s\t\n")));
    QCOMPARE(copied.count(QLatin1Char('\n')), 100);
  }

  void HoveringTheChartShowsThatLevelsRow() {
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    TypeOrder(plan, QStringLiteral("VIT=*"));
    QChartView* view = Child<QChartView>(plan, QStringLiteral("Chv_Plan"));
    QLineSeries* life = Series(plan, QStringLiteral("ライフ"));
    const QPointF at = plan->chart()->mapToPosition(QPointF(30, life->at(29).y()), life);
    const QPoint in_view = view->mapFromScene(plan->chart()->mapToScene(at));
    // The pointer moving over the plot, as the window system delivers it.
    QMouseEvent move(QEvent::MouseMove, in_view, view->viewport()->mapToGlobal(in_view),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plan->RowTip(29));
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Level 30\nBonus 0\nSTR 10\n")));
    QVERIFY(
        QToolTip::text().contains(QStringLiteral("LIFE ") + plan->table()->item(29, 7)->text()));
  }

  void EveryControlByKeyboardAndEveryCellNamed() {
    Harness h;
    QVERIFY(h.Show());
    PlanWindow* plan = Open(h);
    QVERIFY(plan != nullptr);
    QTRY_VERIFY(OrderField(plan)->hasFocus());
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited,
             (QStringList{"Num_PlanBox(0)", "Num_PlanBox(1)", "Num_PlanBox(2)", "Num_PlanBox(3)",
                          "Num_PlanBox(4)", "Num_PlanBox(5)", "Tbl_Plan", "Chv_Plan"}));
    // The order field by its access key, from anywhere in the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QVERIFY(OrderField(plan)->hasFocus());

    const auto name = [](QWidget* w) {
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(OrderField(plan)), QStringLiteral("振り分け順"));
    QCOMPARE(name(Child<QSpinBox>(plan, QStringLiteral("Num_PlanBox(4)"))),
             QStringLiteral("悪夢 Life+20 の取得レベル"));
    QCOMPARE(name(plan->table()), QStringLiteral("レベルごとの値"));
    QCOMPARE(name(Child<QChartView>(plan, QStringLiteral("Chv_Plan"))),
             QStringLiteral("LIFE・MANA・STAMINA のグラフ"));
    QAccessibleTableInterface* cells =
        QAccessible::queryAccessibleInterface(plan->table())->tableInterface();
    QVERIFY(cells != nullptr);
    QAccessibleInterface* life = cells->cellAt(22, 7);
    QCOMPARE(life->text(QAccessible::Name), QStringLiteral("LIFE, Level 23"));
    QCOMPARE(life->text(QAccessible::Description), plan->table()->item(22, 7)->text());
    QCOMPARE(cells->cellAt(0, 8)->text(QAccessible::Description), QStringLiteral("なし"));
  }
};

}  // namespace

QObject* MakePlanTests() {
  return new PlanTests;
}

}  // namespace orrinwick::testing

#include "plan_tests.moc"
