// The figures' breakdowns as tooltips: a build made with real input, a
// figure hovered, its tooltip read as the user sees it.
#include <QApplication>
#include <QFont>
#include <QHelpEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolTip>
#include <optional>

#include "app/explainer.h"
#include "app/fitting_label.h"
#include "rules/breakdown.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// Level 10, 3 VIT and 2 ENE added, the Normal life reward and the NightMare
// points reward taken, equipment +1 / +2 / +1 and regeneration +1.
void MakeBuild(Harness& h) {
  QScrollBar* level = h.Bar(QStringLiteral("HScr_LV"));
  for (int i = 0; i < 9; ++i) QTest::keyClick(level, Qt::Key_Right);
  Spin(h, "HScr_Status(2)", true, 3);
  Spin(h, "HScr_Status(3)", true, 2);
  Spin(h, "HScr_Enchant(0)", true);
  Spin(h, "HScr_Enchant(1)", true, 2);
  Spin(h, "HScr_Enchant(2)", true);
  Spin(h, "HScr_ManaHeal", true);
  QTest::mouseClick(h.Button(QStringLiteral("Chk_Life(0)")), Qt::LeftButton);
  QTest::mouseClick(h.Button(QStringLiteral("Chk_Bonus(1)")), Qt::LeftButton);
}

// Hovers the figure's label and returns the tooltip that opens.
QString Hover(Harness& h, ControlId id) {
  QWidget* w = h.window().Control(id);
  if (w == nullptr) return QStringLiteral("<no widget>");
  QToolTip::hideText();
  const QPoint pos = w->rect().center();
  QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
  QApplication::sendEvent(w, &help);
  if (!QTest::qWaitFor([] { return QToolTip::isVisible(); })) return QStringLiteral("<none>");
  return QToolTip::text();
}

// The tooltip's text as it reads on the screen: a line per paragraph, and a
// line per table row with its cells in order.
QStringList ReadAs(const QString& tip) {
  QTextDocument doc;
  doc.setHtml(tip);
  QStringList lines;
  const auto add = [&lines](const QString& text) {
    if (!text.simplified().isEmpty()) lines << text.simplified();
  };
  for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
    auto* table = qobject_cast<QTextTable*>(it.currentFrame());
    if (table == nullptr) {
      add(it.currentBlock().text());
      continue;
    }
    for (int r = 0; r < table->rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        QString text;
        for (auto in = cell.begin(); !in.atEnd(); ++in) text += in.currentBlock().text();
        cells << text;
      }
      add(cells.join(QLatin1Char(' ')));
    }
  }
  return lines;
}

// For each table row of the tooltip: whether its cells' text is bold, true
// or false when all of it is, nullopt when only part is.
QList<std::optional<bool>> BoldRows(const QString& tip) {
  QTextDocument doc;
  doc.setHtml(tip);
  QList<std::optional<bool>> rows;
  for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
    auto* table = qobject_cast<QTextTable*>(it.currentFrame());
    if (table == nullptr) continue;
    for (int r = 0; r < table->rows(); ++r) {
      int bold = 0;
      int plain = 0;
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        for (auto in = cell.begin(); !in.atEnd(); ++in) {
          for (auto f = in.currentBlock().begin(); !f.atEnd(); ++f) {
            if (f.fragment().text().trimmed().isEmpty()) continue;
            ++(f.fragment().charFormat().fontWeight() >= QFont::Bold ? bold : plain);
          }
        }
      }
      rows << (bold > 0 && plain > 0 ? std::nullopt : std::optional<bool>(bold > 0));
    }
  }
  return rows;
}

QString Cell(const std::string& text) {
  return QString::fromStdString(text).simplified();
}

class ExplainerTests final : public QObject {
  Q_OBJECT

 private slots:
  void HoverShowsTheBreakdown_data() {
    QTest::addColumn<QString>("control");
    for (const Figure& f : Figures())
      if (HasBreakdown(f.id)) QTest::newRow(FigureName(f).c_str()) << ControlObjectName(f.id);
  }
  void HoverShowsTheBreakdown() {
    QFETCH(QString, control);
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    const ControlId id = *IdByName(control);
    const SheetState before = h.window().sheet().Snapshot();
    const QString tip = Hover(h, id);
    const std::optional<Breakdown> b = ExplainFigure(before, id);
    QVERIFY(b.has_value());
    QCOMPARE(tip, BreakdownToolTip(*b, QString()));

    // Read as shown: the rows in order, each with its words, step and value,
    // the last one the figure's name and the text its label shows.
    const QStringList shown = ReadAs(tip);
    QCOMPARE(shown.size(), qsizetype(b->lines.size()));
    for (size_t i = 0; i < b->lines.size(); ++i) {
      const BreakdownLine& l = b->lines[i];
      const QString& row = shown[qsizetype(i)];
      QVERIFY2(row.startsWith(Cell(l.words)), qPrintable(row));
      QVERIFY2(row.contains(Cell(l.step)), qPrintable(row));
      QVERIFY2(row.endsWith(Cell(l.value)), qPrintable(row));
    }
    // The last row, the figure, is bold, and no other.
    QList<std::optional<bool>> bold;
    for (size_t i = 0; i < b->lines.size(); ++i) bold << (i + 1 == b->lines.size());
    QCOMPARE(BoldRows(tip), bold);
    const QString text = h.Text(control);
    const QString last = shown.last();
    QVERIFY2(last.startsWith(QString::fromStdString(FigureLabel(id))), qPrintable(last));
    if (!text.isEmpty()) QVERIFY2(last.endsWith(text), qPrintable(last + " / " + text));
    QCOMPARE(QString::fromStdString(b->shown), text);

    // Hovering changed nothing and said nothing.
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
  }

  // An elided figure: its whole text first, then the breakdown.
  void ElidedFigureShowsItsWholeTextFirst() {
    Harness h;
    QVERIFY(h.Show());
    const ControlId id{Ctl::Lbl_LIFE};
    h.window().sheet().SetCaption(id, "1234567");
    auto* label = qobject_cast<FittingLabel*>(h.window().Control(id));
    QVERIFY(label != nullptr && label->Elided());
    const QString tip = Hover(h, id);
    const std::optional<Breakdown> b = ExplainFigure(h.window().sheet().State(), id);
    QVERIFY(b.has_value());
    QCOMPARE(tip, BreakdownToolTip(*b, QStringLiteral("1234567")));
    const QStringList shown = ReadAs(tip);
    QCOMPARE(shown.value(0), QStringLiteral("1234567"));
    QCOMPARE(shown.size(), qsizetype(b->lines.size() + 1));
    QVERIFY2(shown.value(1).startsWith(Cell(b->lines.front().words)), qPrintable(shown.value(1)));
  }

  // Without a settings file every figure is 0, and so is every step.
  void NoSettingsFileShowsZeros() {
    Harness h(nullptr);
    QVERIFY(h.Show());
    const size_t boxes = h.notifier.boxes.size();
    for (const Figure& f : Figures()) {
      if (!HasBreakdown(f.id)) continue;
      const QStringList shown = ReadAs(Hover(h, f.id));
      QVERIFY2(!shown.isEmpty(), FigureName(f).c_str());
      for (const QString& row : shown) {
        const QString value = row.section(QLatin1Char(' '), -1);
        const std::optional<double> number = NumberIn(value.toStdString());
        QVERIFY2(row.endsWith(QStringLiteral("表示なし")) || (number && *number == 0),
                 qPrintable(row));
      }
    }
    QCOMPARE(h.notifier.boxes.size(), boxes);
  }

  // Markup in a figure's text (a crafted character file) shows as text.
  void TextsAreEscaped() {
    Breakdown b;
    b.lines = {{"<b>a</b>", "1 & 2", "<i>3</i>"}};
    const QStringList shown = ReadAs(BreakdownToolTip(b, QStringLiteral("<u>x</u>")));
    QCOMPARE(shown,
             QStringList({QStringLiteral("<u>x</u>"), QStringLiteral("<b>a</b> 1 & 2 <i>3</i>")}));
  }
};

}  // namespace

QObject* MakeExplainerTests() {
  return new ExplainerTests;
}

}  // namespace orrinwick::testing

#include "explainer_tests.moc"
