// The entry dialog "数値入力" on the real window, driven from the keyboard
// (and a double-click on a figure): a typed build gives the sheet that loading
// the equivalent character file gives; refusals leave the sheet as it was; a
// held arrow is one undo step; the level bar shows its focus.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include "app/entry_dialog.h"
#include "charfile/charfile.h"
#include "rules/numbers.h"
#include "rules/summary.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// The starting STR, DEX, VIT, ENE of the two classes of kSettings.
constexpr int kStart[2][4] = {{10, 10, 10, 10}, {20, 15, 25, 5}};

// Looked up afresh on each call, so after a Tab the next key goes to the newly focused widget. It
// is null while none of the application's widgets has the keyboard focus.
QWidget* Focus() {
  return QApplication::focusWidget();
}
// With no focus widget it gives a readable marker instead of following a null pointer, so a failed
// comparison tells what happened.
QString FocusName() {
  return Focus() != nullptr ? Focus()->objectName() : QStringLiteral("<no focus>");
}
// Works on whatever holds the focus at the moment of the call; a test therefore has to bring the
// focus to the right widget first, usually with TabTo.
void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(Focus(), key, mods);
}
// Ctrl+A and typing: the field's value replaced, as a user does it.
void TypeOver(const QString& text) {
  // With everything selected, the first typed character replaces the old value and the rest
  // append. keyClicks sends plain key presses for Latin characters, which is why the tests with
  // Japanese text send an input method event instead.
  Key(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focus(), text);
}

// The dialog is the active window, with the keyboard focus in it. (Qt's
// qWaitForWindowActive also counts a dialog whose parent window is active.)
bool WaitActive(QDialog* dialog) {
  // Polls with the event loop running and gives false when the time runs out, so a dialog that
  // never becomes active fails the caller's check instead of hanging the run.
  return QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; });
}

// Sends Ctrl+E to the focused widget, or to the window when nothing has the focus, and looks for
// the dialog right after. Null means that no dialog appeared or that it did not become active, so
// callers check the result before typing. The pointer is good only until the dialog closes.
EntryDialog* OpenDialog(Harness& h) {
  QTest::keyClick(Focus() != nullptr ? Focus() : &h.window(), Qt::Key_E, Qt::ControlModifier);
  auto* dialog = h.window().findChild<EntryDialog*>();
  return dialog != nullptr && WaitActive(dialog) ? dialog : nullptr;
}

// Tab until the focus is on `target`; false when a whole round misses it.
bool TabTo(QWidget* target) {
  // The dialog has 20 tab stops, as TabVisitsTheFieldsInOrder lists them, so 20 presses make a
  // full round from any of them. No key is sent when the target already has the focus.
  for (int i = 0; i < 20 && Focus() != target; ++i) Key(Qt::Key_Tab);
  return Focus() == target;
}

// Waits for the dialog to close and the window to take the keyboard again.
bool Closed(Harness& h) {
  // Both conditions matter: the dialog must be gone from the window's children, and the window
  // must be active again, or the keys and snapshots that follow could come too early.
  return QTest::qWaitFor([&h] {
    return h.window().findChild<EntryDialog*>() == nullptr &&
           QApplication::activeWindow() == &h.window();
  });
}

// Writes a character file for the loader. `added` holds points above the class's start in the
// order STR, DEX, VIT, ENE, not totals; `equip` holds the captions for life, mana, mana percentage
// and regeneration; `bonus` and `life` are three characters each, '1' for a taken box, in the
// order Normal, NightMare, Hell.
QString WriteFile(const QString& path, int klass, const QString& lv, const QList<int>& added,
                  const QStringList& equip, const QString& bonus, const QString& life) {
  QString text = QStringLiteral("[Quillmarsh]\nVersion=1\n[Class]\nClass=%1\n[Status]\nLV=%2\n")
                     .arg(klass)
                     .arg(lv);
  const char* stats[4] = {"STR", "DEX", "VIT", "ENE"};
  for (int i = 0; i < 4; ++i) text += QStringLiteral("%1=%2\n").arg(stats[i]).arg(added[i]);
  // The four captions go in with a single arg call, which replaces all places in one pass, so a
  // caption is never searched for place markers itself.
  text += QStringLiteral("[Equip]\nAddLife=%1\nAddMana=%2\nAddMana_P=%3\nManaHeal=%4\n")
              .arg(equip[0], equip[1], equip[2], equip[3]);
  const char* events[3] = {"Normal", "NightMare", "Hell"};
  text += QStringLiteral("[Bonus5]\n");
  for (int q = 0; q < 3; ++q) text += QStringLiteral("%1=%2\n").arg(events[q]).arg(bonus[q]);
  text += QStringLiteral("[Life20]\n");
  for (int q = 0; q < 3; ++q) text += QStringLiteral("%1=%2\n").arg(events[q]).arg(life[q]);
  QFile f(path);
  // The file object is closed and flushed when the function returns, before the caller hands the
  // path to the loader.
  if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
  return path;
}

// A build loaded before the dialog opens, with captions no step writes.
void LoadOddBuild(Harness& h) {
  // Class 1 at level 4 with STR 21 and VIT 27, that is 20 + 1 and 25 + 2, the Bonus+5 box of
  // Normal and the Life+20 box of Hell. The set boxes make the typing tests clear boxes as well as
  // tick them.
  Load(h, WriteFile(
              h.Path(QStringLiteral("odd.st")), 1, QStringLiteral("4"), {1, 0, 2, 0},
              {QStringLiteral("+2.5"), QString(), QStringLiteral("+1500"), QStringLiteral("+0.5")},
              QStringLiteral("100"), QStringLiteral("001"))
              .toStdString());
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and the ending _data. Each test builds its own Harness, so no sheet or undo history passes from
// one to the next. Because Q_OBJECT stands in a .cpp file, the .moc include at the end is needed.
class EntryTests : public QObject {
  Q_OBJECT

 private slots:
  // Each row describes one build twice: as the keys typed into the dialog and as the captions the
  // equivalent file holds. The two differ where the dialog adds a sign or drops blanks.
  void TypedBuildEqualsLoadingItsFile_data() {
    QTest::addColumn<bool>("odd_start");  // LoadOddBuild first
    QTest::addColumn<int>("klass");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("bonus");  // the Bonus+5 boxes wanted, "101"
    QTest::addColumn<QString>("life");
    QTest::addColumn<QList<int>>("added");      // points above the class's start
    QTest::addColumn<QStringList>("typed");     // the bonus fields; a null text: left alone
    QTest::addColumn<QStringList>("captions");  // what the file holds for them
    const QStringList untouched{QString(), QString(), QString(), QString()};
    QTest::newRow("Fenwalker level 1 as it starts")
        << false << 0 << "1"
        << "000"
        << "000" << QList<int>{0, 0, 0, 0} << untouched << QStringList{"0", "0", "0", "0"};
    // A positive bonus gains a plus sign, so 12 becomes +12, while -7 stays as typed. At 5 points
    // a level, 41 levels give 205 and the three Bonus+5 boxes 15; of these 220 the row spends 215.
    QTest::newRow("Fenwalker level 42, every box, signed bonuses")
        << false << 0 << "42"
        << "111"
        << "111" << QList<int>{50, 20, 80, 65} << QStringList{"12", "-7", "25", "2.5"}
        << QStringList{"+12", "-7", "+25", "+2.5"};
    // The 98 levels above the first give 490 points and three Bonus+5 boxes 15, together 505,
    // which is exactly 100 + 105 + 200 + 100. " +30 " shows that blanks around a number are
    // dropped, and 0 shows that zero gets no sign.
    QTest::newRow("霧の番人 level 99, every point spent")
        << false << 1 << "99"
        << "111"
        << "010" << QList<int>{100, 105, 200, 100} << QStringList{"0", " +30 ", "-100", "999"}
        << QStringList{"0", "+30", "-100", "+999"};
    // Class, level, boxes and totals are all gone over, yet the four captions must come out just
    // as they were loaded, because their fields are never typed in.
    QTest::newRow("霧の番人 from a loaded build, its captions left alone")
        << true << 1 << "7"
        << "010"
        << "100" << QList<int>{0, 3, 10, 2} << untouched
        << QStringList{"+2.5", "", "+1500", "+0.5"};
    // The level's 95 points and one Bonus+5 box make 100, all put on ENE. Regeneration is typed as
    // 0.5 and must come back as the +0.5 it was, so only the mana bonus ends up different from the
    // loaded captions.
    QTest::newRow("Fenwalker from a loaded 霧の番人, one caption retyped")
        << true << 0 << "20"
        << "001"
        << "000" << QList<int>{0, 0, 0, 100} << QStringList{QString(), "5", QString(), "0.5"}
        << QStringList{"+2.5", "+5", "+1500", "+0.5"};
  }
  // Two routes lead to the same build: a copy of the sheet loads the written file, while the
  // window's own sheet is changed through the dialog by keys alone. At the end the two must be
  // equal, which also checks the tab order along the way.
  void TypedBuildEqualsLoadingItsFile() {
    QFETCH(bool, odd_start);
    QFETCH(int, klass);
    QFETCH(QString, level);
    QFETCH(QString, bonus);
    QFETCH(QString, life);
    QFETCH(QList<int>, added);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, captions);
    Harness h;
    QVERIFY(h.Show());
    if (odd_start) LoadOddBuild(h);
    // Loading the odd build must raise no message box; otherwise the count at the end could not be
    // put down to the dialog.
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    // What Load makes of the equivalent file, from the sheet as it is now.
    std::unique_ptr<Sheet> reference = h.window().sheet().Copy();
    const QString file =
        WriteFile(h.Path(QStringLiteral("same.st")), klass, level, added, captions, bonus, life);
    QVERIFY(LoadCharFile(*reference, file.toStdString(), h.notifier).ok);

    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("数値入力"));
    QCOMPARE(Focus(), dialog->Field(EntryField::Class));
    // Home goes to the first class whatever the sheet holds, which matters after LoadOddBuild,
    // where the list starts on the second. From there, `klass` presses of Down reach the wanted
    // entry.
    Key(Qt::Key_Home);
    for (int i = 0; i < klass; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Tab);
    QCOMPARE(FocusName(), QStringLiteral("Entry_Level"));
    TypeOver(level);
    // The order of the pairs is the tab order: three Bonus+5 boxes, then three Life+20 boxes, each
    // from Normal to Hell.
    for (const auto& [boxes, caption] : {std::pair{bonus, "Bonus+5"}, std::pair{life, "Life+20"}}) {
      for (int q = 0; q < 3; ++q) {
        Key(Qt::Key_Tab);
        auto* box = qobject_cast<QCheckBox*>(Focus());
        QVERIFY2(box != nullptr, qPrintable(FocusName()));
        QCOMPARE(box->objectName(), QStringLiteral("Entry_%1(%2)").arg(caption).arg(q));
        // Space toggles, so it is pressed only when the box differs from the wanted state. An
        // unconditional press would clear a box that the loaded build had already set.
        if (box->isChecked() != (boxes[q] == QLatin1Char('1'))) Key(Qt::Key_Space);
        QCOMPARE(box->isChecked(), boxes[q] == QLatin1Char('1'));
      }
    }
    for (int i = 0; i < 4; ++i) {
      Key(Qt::Key_Tab);
      // Adding i to the enumerator relies on STR, DEX, VIT and ENE following each other in
      // EntryField; the four equipment fields below rely on the same from AddLife on.
      QCOMPARE(Focus(), dialog->Field(static_cast<EntryField>(int(EntryField::STR) + i)));
      // The dialog takes totals where the file takes points above the start: 200 points on VIT for
      // class 1 are typed as 25 + 200 = 225.
      TypeOver(QString::number(kStart[klass][i] + added[i]));
    }
    for (int i = 0; i < 4; ++i) {
      Key(Qt::Key_Tab);
      QCOMPARE(Focus(), dialog->Field(static_cast<EntryField>(int(EntryField::AddLife) + i)));
      // A skipped field is still tabbed through, so this also checks that merely visiting it
      // leaves its caption alone.
      if (!typed[i].isNull()) TypeOver(typed[i]);
    }
    // The count shown live is the one the window shows after OK.
    const QString shown = dialog->findChild<QLabel*>(QStringLiteral("Entry_Bonus"))->text();
    QCOMPARE(shown, QString::fromStdString(reference->State().Lbl_Bonus));
    Key(Qt::Key_Return);  // OK is the default button

    QVERIFY(Closed(h));
    // The whole snapshot is compared, not just the typed fields, so derived figures must agree as
    // well.
    QCOMPARE(Differs(h, reference->Snapshot()), QString());
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
  }

  // As a Japanese input method in full-width mode types: full-width digits,
  // signs and the ideographic blank, in every number field.
  void FullWidthTypingEqualsPlainTyping() {
    // The reference comes from a file with plain digits. It holds points above the start where the
    // dialog gets totals: 3 on STR for a typed 13, 40 on VIT for a typed 50.
    Harness h;
    QVERIFY(h.Show());
    std::unique_ptr<Sheet> reference = h.window().sheet().Copy();
    const QString file = WriteFile(h.Path(QStringLiteral("plain.st")), 0, QStringLiteral("12"),
                                   {3, 0, 40, 2}, {"-5", "+7", "+12", "+1.5"}, "000", "000");
    QVERIFY(LoadCharFile(*reference, file.toStdString(), h.notifier).ok);
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    // The ideographic blank stands once before a number and once after it, and the signs and the
    // decimal point are full-width too.
    const std::pair<EntryField, const char*> typed[] = {
        {EntryField::Level, "１２"},      {EntryField::STR, "１３"},
        {EntryField::DEX, "\u3000１０"},  {EntryField::VIT, "５０"},
        {EntryField::ENE, "１２\u3000"},  {EntryField::AddLife, "－５"},
        {EntryField::AddMana, "＋７"},    {EntryField::AddManaP, "１２"},
        {EntryField::ManaHeal, "１．５"},
    };
    for (const auto& [field, text] : typed) {
      QVERIFY(TabTo(dialog->Field(field)));
      // What the input method hands the field when its text is committed.
      Key(Qt::Key_A, Qt::ControlModifier);
      // Ctrl+A has selected the old value, so the committed string replaces it just as typed keys
      // would.
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(text));
      QApplication::sendEvent(Focus(), &commit);
      // The field keeps the full-width text as it was entered; it is understood as a number
      // without being rewritten on the screen.
      QCOMPARE(static_cast<NumberField*>(Focus())->Text(), QString::fromUtf8(text));
    }
    // Taken before the check, so that a refusal shows the dialog's own message in the test log.
    const QString status = dialog->findChild<QLabel*>(QStringLiteral("Entry_Status"))->text();
    QVERIFY2(dialog->Check().ok, qPrintable(status));
    Key(Qt::Key_Return);
    QVERIFY(Closed(h));
    QCOMPARE(Differs(h, reference->Snapshot()), QString());
  }

  // Alt and the label's underlined key reach the field; a box's key
  // toggles it. No two keys of the dialog are alike.
  void AnAccessKeyReachesEachField_data() {
    // For a box `label` is the box's own text; for any other widget it is the text of the label
    // whose buddy it is. The blanks before the colon belong to the text and are compared too.
    QTest::addColumn<QString>("label");  // the label's text, key marked
    QTest::addColumn<QString>("field");  // the widget the key reaches
    QTest::newRow("Class") << "Cl&ass :"
                           << "Entry_Class";
    QTest::newRow("Level") << "&Level :"
                           << "Entry_Level";
    QTest::newRow("STR") << "&STR     :"
                         << "Entry_STR";
    QTest::newRow("DEX") << "&DEX     :"
                         << "Entry_DEX";
    QTest::newRow("VIT") << "&VIT     :"
                         << "Entry_VIT";
    QTest::newRow("ENE") << "&ENE     :"
                         << "Entry_ENE";
    QTest::newRow("追加 Life") << "追加 L&ife :"
                               << "Entry_追加 Life";
    QTest::newRow("追加 Mana") << "追加 &Mana :"
                               << "Entry_追加 Mana";
    QTest::newRow("追加 Mana %") << "追加 Ma&na :"
                                 << "Entry_追加 Mana %";
    QTest::newRow("ManaHeal") << "Mana&Heal  :"
                              << "Entry_ManaHeal";
    QTest::newRow("普通 Bonus+5") << "Bonus+5(&1)"
                                  << "Entry_Bonus+5(0)";
    QTest::newRow("地獄 Bonus+5") << "Bonus+5(&3)"
                                  << "Entry_Bonus+5(2)";
    QTest::newRow("悪夢 Life+20") << "Life+20(&5)"
                                  << "Entry_Life+20(1)";
    QTest::newRow("地獄 Life+20") << "Life+20(&6)"
                                  << "Entry_Life+20(2)";
    QTest::newRow("名前") << "名前(&T)"
                          << "Entry_Name";
    QTest::newRow("メモ") << "メモ(&W)"
                          << "Entry_Note";
  }
  void AnAccessKeyReachesEachField() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    // Every key of the dialog, labels, boxes and buttons alike, once.
    QMap<QKeySequence, QString> keys;
    // Gives false only for a key that is already taken; a text without a marked key passes and is
    // not counted. It reports through its result because QVERIFY2 inside the lambda would leave
    // only the lambda, not the test.
    const auto take = [&keys](const QString& text) {
      const QKeySequence key = QKeySequence::mnemonic(text);
      if (key.isEmpty()) return true;
      if (keys.contains(key)) return false;
      keys.insert(key, text);
      return true;
    };
    // Only labels with a buddy count, as a label's key works by moving the focus to its buddy. The
    // dialog's figures and its status line are labels too.
    for (QLabel* l : dialog->findChildren<QLabel*>())
      if (l->buddy() != nullptr) QVERIFY2(take(l->text()), qPrintable(l->text()));
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      QVERIFY2(take(b->text()), qPrintable(b->text()));
    // A fixed total catches a key that is dropped, which the search for duplicates would let pass.
    // Sixteen of the 18 have a row of their own.
    QCOMPARE(keys.size(), 18);

    auto* target = dialog->findChild<QWidget*>(field);
    QVERIFY(target != nullptr);
    auto* box = qobject_cast<QCheckBox*>(target);
    if (box == nullptr) {
      QLabel* shown = nullptr;
      // A label is found by its buddy, not by its name, so this also proves that it is tied to the
      // right field.
      for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy() == target) shown = l;
      QVERIFY(shown != nullptr);
      QCOMPARE(shown->text(), label);
    } else {
      QCOMPARE(box->text(), label);
    }
    // From the far end of the dialog, so that the key moves the focus.
    QVERIFY(TabTo(dialog->findChild<QWidget*>(QStringLiteral("Entry_Cancel"))));
    // The state has to be read before the key is sent, because the key is expected to flip it.
    const bool was = box != nullptr && box->isChecked();
    const QKeySequence key = QKeySequence::mnemonic(label);
    // The mnemonic already includes Alt; key[0].key() takes the bare key out of it, and Alt is
    // given as the modifier.
    QTest::keyClick(Focus(), key[0].key(), Qt::AltModifier);
    // The QTRY form leaves the event loop time to carry out the shortcut.
    QTRY_COMPARE(FocusName(), field);
    if (box != nullptr) QTRY_COMPARE(box->isChecked(), !was);
    Key(Qt::Key_Escape);
  }

  // The figures beside the fields are the ones the window shows after OK.
  void LiveFiguresAreTheFiguresAfterOk_data() {
    QTest::addColumn<int>("klass");
    QTest::addColumn<QStringList>("typed");  // level, 4 totals, 4 bonuses
    // The builds must be ones OK accepts, or the figures would be empty. Level 30 gives 29 * 5 =
    // 145 points, and the totals 40, 20, 60 and 35 spend 30 + 10 + 50 + 25 = 115 of them.
    QTest::newRow("Fenwalker with equipment")
        << 0 << QStringList{"30", "40", "20", "60", "35", "25", "12", "30", "4"};
    QTest::newRow("霧の番人 without equipment")
        << 1 << QStringList{"12", "20", "15", "60", "15", "0", "0", "0", "0"};
    QTest::newRow("equipment that takes life away")
        << 0 << QStringList{"5", "10", "10", "20", "10", "-40", "-5", "-50", "0.5"};
  }
  void LiveFiguresAreTheFiguresAfterOk() {
    QFETCH(int, klass);
    QFETCH(QStringList, typed);
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    // A fresh sheet has the first class and the dialog opens with the focus on the class list, so
    // Down alone is enough here.
    for (int i = 0; i < klass; ++i) Key(Qt::Key_Down);
    for (int i = 0; i < typed.size(); ++i) {
      // The nine texts fit the enumerators from Level to ManaHeal, which must stay consecutive and
      // in this order.
      QVERIFY(TabTo(dialog->Field(static_cast<EntryField>(int(EntryField::Level) + i))));
      TypeOver(typed[i]);
    }
    QVERIFY2(dialog->Check().ok, qPrintable(QString::fromStdString(dialog->Check().refusal)));
    const QStringList figures{"Lbl_STAMINA", "Lbl_LIFE",     "Lbl_RealLife",
                              "Lbl_MANA",    "Lbl_RealMana", "Lbl_Heal"};
    QStringList live;
    for (const QString& f : figures) {
      // A live figure carries the name of the window's own label with "Entry_" in front, so one
      // list of names serves both readings.
      auto* label = dialog->findChild<QLabel*>(QStringLiteral("Entry_") + f);
      QVERIFY2(label != nullptr, qPrintable(f));
      live << label->text();
    }
    // Something is shown: the figures are no empty texts that match by chance.
    QVERIFY(!live[0].isEmpty() && !live[1].isEmpty() && !live[5].isEmpty());
    Key(Qt::Key_Return);
    QVERIFY(Closed(h));
    QStringList after;
    for (const QString& f : figures) after << h.Text(f);
    QCOMPARE(live, after);
  }

  // The figure goes through three states: equal to the window's on opening, empty while the build
  // is refused, and back again once the total is valid. The last shows that a refusal does not
  // stick.
  void LiveFiguresAreEmptyForABuildOkRefuses() {
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    auto* life = dialog->findChild<QLabel*>(QStringLiteral("Entry_Lbl_LIFE"));
    QVERIFY(life != nullptr);
    QCOMPARE(life->text(), h.Text(QStringLiteral("Lbl_LIFE")));
    QVERIFY(TabTo(dialog->Field(EntryField::VIT)));
    TypeOver(QStringLiteral("30"));  // more points than level 1 grants
    QVERIFY(!dialog->Check().ok);
    QCOMPARE(life->text(), QString());
    TypeOver(QStringLiteral("10"));
    QCOMPARE(life->text(), h.Text(QStringLiteral("Lbl_LIFE")));
    Key(Qt::Key_Escape);
  }

  void TabVisitsTheFieldsInOrder() {
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    // The first name is repeated at the end to check that Tab wraps round. OK is among the stops
    // because an unchanged build is accepted; a disabled button would be passed over.
    const QStringList want{"Entry_Class",      "Entry_Level",      "Entry_Bonus+5(0)",
                           "Entry_Bonus+5(1)", "Entry_Bonus+5(2)", "Entry_Life+20(0)",
                           "Entry_Life+20(1)", "Entry_Life+20(2)", "Entry_STR",
                           "Entry_DEX",        "Entry_VIT",        "Entry_ENE",
                           "Entry_追加 Life",  "Entry_追加 Mana",  "Entry_追加 Mana %",
                           "Entry_ManaHeal",   "Entry_Name",       "Entry_Note",
                           "Entry_OK",         "Entry_Cancel",     "Entry_Class"};
    QStringList seen{FocusName()};
    for (int i = 1; i < want.size(); ++i) {
      Key(Qt::Key_Tab);
      seen << FocusName();
    }
    QCOMPARE(seen, want);
    Key(Qt::Key_Escape);
  }

  // The arrows work on the field's own value within its limits, and the points left follow at
  // once. Two steps up from level 1 give level 3 and 2 * 5 = 10 points.
  void UpAndDownStepAField() {
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    auto* level = static_cast<NumberField*>(dialog->Field(EntryField::Level));
    QVERIFY(TabTo(level));
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    QCOMPARE(level->Text(), QStringLiteral("3"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Entry_Bonus"))->text(),
             QStringLiteral("10"));
    auto* str = static_cast<NumberField*>(dialog->Field(EntryField::STR));
    QVERIFY(TabTo(str));
    Key(Qt::Key_Down);  // no lower than the class's start
    QCOMPARE(str->Text(), QStringLiteral("10"));
    Key(Qt::Key_Up);
    QCOMPARE(str->Text(), QStringLiteral("11"));
    // After a step, typing replaces the value.
    QTest::keyClicks(Focus(), QStringLiteral("14"));
    // Had the step left the old value unselected, the typing would have been added to the 11
    // already there.
    QCOMPARE(str->Text(), QStringLiteral("14"));
    auto* life = static_cast<NumberField*>(dialog->Field(EntryField::AddLife));
    QVERIFY(TabTo(life));
    Key(Qt::Key_Up);
    // A stepped bonus gets its sign as a typed one does: 0 becomes +1.
    QCOMPARE(life->Text(), QStringLiteral("+1"));
    Key(Qt::Key_Escape);
  }

  // The last column is looked for inside the status text, so a row may give only the beginning of
  // the message.
  void RefusalLeavesTheSheet_data() {
    QTest::addColumn<QList<int>>("fields");  // EntryField values, typed in this order
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("says");
    QTest::newRow("total below the class's start")
        << QList<int>{int(EntryField::STR)} << QStringList{"9"}
        << "STR: 開始値 10 より小さくできません";
    // Level 3 grants 2 * 5 = 10 points, and VIT 21 needs 11 above the start of 10, so the message
    // counts one point too many.
    QTest::newRow("more points than the level grants")
        << QList<int>{int(EntryField::Level), int(EntryField::VIT)} << QStringList{"3", "21"}
        << "STR・DEX・VIT・ENE: 振り分けが 1 ポイント多すぎます（Level と Bonus+5 で 10）";
    QTest::newRow("level 0") << QList<int>{int(EntryField::Level)} << QStringList{"0"}
                             << "Level: 1 から 99 までで入力してください";
    QTest::newRow("level 100") << QList<int>{int(EntryField::Level)} << QStringList{"100"}
                               << "Level: 1 から 99";
    // The second character is the letter O, not a zero.
    QTest::newRow("a total that is no number")
        << QList<int>{int(EntryField::DEX)} << QStringList{"1O"} << "DEX: 整数で入力してください";
    QTest::newRow("life bonus beyond 16 bits")
        << QList<int>{int(EntryField::AddLife)} << QStringList{"40000"}
        << "追加 Life: 値が範囲を超えるため入力できません";
    // Each entry fits 16 bits by itself, but 30000 raised by 10 percent is 33000, above the limit
    // of 32767. The refusal is thus about the result, not about what a single field holds.
    QTest::newRow("mana with equipment beyond 16 bits")
        << QList<int>{int(EntryField::AddMana), int(EntryField::AddManaP)}
        << QStringList{"30000", "10"} << "追加 Mana: 値が範囲を超える";
    QTest::newRow("regeneration beyond 16 bits")
        << QList<int>{int(EntryField::ManaHeal)} << QStringList{"9999999"}
        << "ManaHeal: 値が範囲を超える";
  }
  // Return and a mouse click are both tried on the disabled OK button. Neither may close the
  // dialog or touch the sheet, and leaving by Escape afterwards must not apply anything either.
  void RefusalLeavesTheSheet() {
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, texts);
    QFETCH(QString, says);
    Harness h;
    QVERIFY(h.Show());
    // One step to take back, to see that a refusal adds none.
    QTest::keyClick(h.Bar(QStringLiteral("HScr_LV")), Qt::Key_Right);
    const SheetState before = h.window().sheet().Snapshot();
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    for (int i = 0; i < fields.size(); ++i) {
      QVERIFY(TabTo(dialog->Field(static_cast<EntryField>(fields[i]))));
      TypeOver(texts[i]);
    }
    const QString status = dialog->findChild<QLabel*>(QStringLiteral("Entry_Status"))->text();
    QVERIFY2(status.contains(says), qPrintable(status));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Entry_OK"));
    QVERIFY(!ok->isEnabled());
    Key(Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(Differs(h, before), QString());
    Key(Qt::Key_Escape);
    QVERIFY(Closed(h));
    QCOMPARE(Differs(h, before), QString());
    // The reason for a refusal is given in the dialog's status line, not in a message box.
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    // The level step is still the last one.
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);
    // Had the refused dialog added a step, this undo would take back that one and the bar would
    // still stand at 2.
    QCOMPARE(h.Bar(QStringLiteral("HScr_LV"))->value(), 1);
  }

  // A total is kept as typed when the class changes, not moved along with the new start. STR 12 is
  // above the first class's 10 but below the second's 20, so it turns into a refusal.
  void ClassChangeKeepsTheTypedTotals() {
    Harness h;
    QVERIFY(h.Show());
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    auto* str = static_cast<NumberField*>(dialog->Field(EntryField::STR));
    QVERIFY(TabTo(str));
    TypeOver(QStringLiteral("12"));
    QVERIFY(TabTo(dialog->Field(EntryField::Class)));
    Key(Qt::Key_Down);
    QCOMPARE(qobject_cast<QComboBox*>(Focus())->currentIndex(), 1);
    QCOMPARE(str->Text(), QStringLiteral("12"));
    // 霧の番人 starts at STR 20.
    const QString status = dialog->findChild<QLabel*>(QStringLiteral("Entry_Status"))->text();
    QVERIFY2(status.startsWith(QStringLiteral("STR: 開始値 20")), qPrintable(status));
    Key(Qt::Key_Escape);
  }

  // The index in a figure's name picks the field: Lbl_Status(0) is STR and (3) is ENE, while
  // Lbl_Enchant(0) is the life bonus and (2) the mana percentage.
  void DoubleClickOpensOnItsField_data() {
    QTest::addColumn<QString>("figure");
    QTest::addColumn<int>("field");
    QTest::newRow("class name") << "Lbl_Class" << int(EntryField::Class);
    QTest::newRow("level") << "Lbl_LV" << int(EntryField::Level);
    QTest::newRow("STR total") << "Lbl_Status(0)" << int(EntryField::STR);
    QTest::newRow("ENE total") << "Lbl_Status(3)" << int(EntryField::ENE);
    QTest::newRow("life bonus") << "Lbl_Enchant(0)" << int(EntryField::AddLife);
    QTest::newRow("mana percentage") << "Lbl_Enchant(2)" << int(EntryField::AddManaP);
    QTest::newRow("regeneration") << "Lbl_ManaHeal" << int(EntryField::ManaHeal);
  }
  void DoubleClickOpensOnItsField() {
    QFETCH(QString, figure);
    QFETCH(int, field);
    Harness h;
    QVERIFY(h.Show());
    QTest::mouseDClick(h.Label(figure), Qt::LeftButton);
    auto* dialog = h.window().findChild<EntryDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(WaitActive(dialog));
    // The focus must be on the matching field at once, not on the class list as after Ctrl+E.
    QCOMPARE(Focus(), dialog->Field(static_cast<EntryField>(field)));
    Key(Qt::Key_Escape);
    QVERIFY(Closed(h));
  }

  // Life is worked out from other values and has no field of its own to open on.
  void DoubleClickOnAComputedFigureOpensNothing() {
    Harness h;
    QVERIFY(h.Show());
    QTest::mouseDClick(h.Label(QStringLiteral("Lbl_LIFE")), Qt::LeftButton);
    QVERIFY(h.window().findChild<EntryDialog*>() == nullptr);
  }

  void EscapeChangesNothing() {
    Harness h;
    QVERIFY(h.Show());
    LoadOddBuild(h);
    const SheetState before = h.window().sheet().Snapshot();
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    Key(Qt::Key_Down);
    Key(Qt::Key_Tab);
    TypeOver(QStringLiteral("50"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    // The typed build would be accepted, so it is Escape, not a refusal, that leaves the sheet as
    // it was.
    QVERIFY(dialog->Check().ok);
    Key(Qt::Key_Escape);
    QVERIFY(Closed(h));
    QCOMPARE(Differs(h, before), QString());
  }

  void OkIsOneUndoStep() {
    Harness h;
    QVERIFY(h.Show());
    QTest::keyClick(h.Bar(QStringLiteral("HScr_LV")), Qt::Key_Right);
    const SheetState first = h.window().sheet().Snapshot();
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    Key(Qt::Key_Down);
    Key(Qt::Key_Tab);
    TypeOver(QStringLiteral("30"));
    // 霧の番人's own starting values, and 35 points on VIT.
    for (const auto& [field, total] : {std::pair{EntryField::STR, "20"},
                                       {EntryField::DEX, "15"},
                                       {EntryField::VIT, "60"},
                                       {EntryField::ENE, "5"}}) {
      QVERIFY(TabTo(dialog->Field(field)));
      TypeOver(QString::fromLatin1(total));
    }
    QVERIFY(TabTo(dialog->Field(EntryField::AddMana)));
    TypeOver(QStringLiteral("9"));
    Key(Qt::Key_Return);
    QVERIFY(Closed(h));
    const SheetState typed = h.window().sheet().Snapshot();
    QCOMPARE(typed.ClassIndex, int16_t{1});
    QCOMPARE(typed.Lbl_Status[2], std::string("60"));
    QCOMPARE(typed.Lbl_Enchant[1], std::string("+9"));
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back class, level, totals and mana bonus together and stops at the level step
    // made before the dialog, which has to remain.
    QCOMPARE(Differs(h, first), QString());
    QTest::keyClick(&h.window(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Differs(h, typed), QString());
  }

  // The name and the note typed in the dialog: one step, saved with the
  // build, back with it when the file is loaded; a pasted line end is a blank.
  void NameAndNoteGoWithTheBuild() {
    Harness h;
    QVERIFY(h.Show());
    const SheetState first = h.window().sheet().Snapshot();
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    Key(Qt::Key_T, Qt::AltModifier);
    QCOMPARE(FocusName(), QStringLiteral("Entry_Name"));
    // As an input method commits the Japanese text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("終盤"));
    QApplication::sendEvent(Focus(), &commit);
    QTest::keyClicks(Focus(), QStringLiteral(" VIT"));
    Key(Qt::Key_W, Qt::AltModifier);
    QCOMPARE(FocusName(), QStringLiteral("Entry_Note"));
    QTest::keyClicks(Focus(), QStringLiteral("VIT=40 "));
    QApplication::clipboard()->setText(QStringLiteral("two\r\nlines\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    auto* note = qobject_cast<QLineEdit*>(Focus());
    QVERIFY(note != nullptr);
    // The pair \r\n turns into one blank, not two, and the final \n into another, so the note ends
    // in a blank that has to survive everything below.
    QCOMPARE(note->text(), QStringLiteral("VIT=40 two lines "));
    Key(Qt::Key_Return);
    QVERIFY(Closed(h));
    const SheetState named = h.window().sheet().Snapshot();
    QCOMPARE(named.BuildName, std::string("終盤 VIT"));
    QCOMPARE(named.BuildNote, std::string("VIT=40 two lines "));
    Undo(h);
    QVERIFY(h.window().sheet().State() == first);
    Redo(h);
    QVERIFY(h.window().sheet().State() == named);

    const std::string path = h.PathUtf8(QStringLiteral("named.st"));
    // The path is queued before the action runs, since saving asks for a file name and takes the
    // answer from here.
    h.dialogs.answers.push_back(path);
    h.window().findChild<QAction*>(QStringLiteral("M_SAVE"))->trigger();
    QFile saved(QString::fromStdString(path));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The section comes last in the file, with \r\n line ends. The note with its trailing blank
    // stands in quotes, the name without them.
    QVERIFY(saved.readAll().endsWith(
        QStringLiteral("[Build]\r\nName=終盤 VIT\r\nNote=\"VIT=40 two lines \"\r\n").toUtf8()));
    // The name and note are taken back first, so that finding them again after the load proves
    // they came from the file and not from the sheet.
    Undo(h);
    QVERIFY(h.window().sheet().State() == first);
    Load(h, path);
    QVERIFY(h.window().sheet().State() == named);
    // The earlier pointer went with the closed dialog, so the variable is set anew.
    dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Entry_Name"))->text(),
             QStringLiteral("終盤 VIT"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Entry_Note"))->text(),
             QStringLiteral("VIT=40 two lines "));
    Key(Qt::Key_Escape);
  }

  // The dialog opens on the window's own six boxes, each in its own place,
  // and OK with nothing changed gives the sheet back exactly as it was, with
  // no step of its own.
  void OpensWithTheWindowsOwnBoxes_data() {
    // The rows are opposites of each other: each of the six boxes is seen once ticked and once
    // clear, and a mix-up of the two groups or of two places would show.
    QTest::addColumn<QString>("bonus");  // the Bonus+5 boxes taken, "100"
    QTest::addColumn<QString>("life");   // the Life+20 boxes taken
    QTest::newRow("Bonus+5 Normal, Life+20 NightMare and Hell") << "100"
                                                                << "011";
    QTest::newRow("Bonus+5 NightMare and Hell, Life+20 Normal") << "011"
                                                                << "100";
  }
  void OpensWithTheWindowsOwnBoxes() {
    QFETCH(QString, bonus);
    QFETCH(QString, life);
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h);
    const SheetState levelled = h.window().sheet().Snapshot();
    for (int q = 0; q < 3; ++q) {
      if (bonus[q] == QLatin1Char('1'))
        ClickBox(h, qPrintable(QStringLiteral("Chk_Bonus(%1)").arg(q)));
      if (life[q] == QLatin1Char('1'))
        ClickBox(h, qPrintable(QStringLiteral("Chk_Life(%1)").arg(q)));
    }
    const SheetState before = h.window().sheet().Snapshot();
    EntryDialog* dialog = OpenDialog(h);
    QVERIFY(dialog != nullptr);
    for (const auto& [boxes, caption] : {std::pair{bonus, "Bonus+5"}, std::pair{life, "Life+20"}}) {
      for (int q = 0; q < 3; ++q) {
        const QString name = QStringLiteral("Entry_%1(%2)").arg(caption).arg(q);
        auto* box = dialog->findChild<QCheckBox*>(name);
        QVERIFY2(box != nullptr, qPrintable(name));
        QVERIFY2(box->isChecked() == (boxes[q] == QLatin1Char('1')), qPrintable(name));
      }
    }
    QVERIFY(dialog->Check().ok);
    Key(Qt::Key_Return);
    QVERIFY(Closed(h));
    QCOMPARE(Differs(h, before), QString());
    // Undo steps back through the box clicks, then the level step.
    const int clicks = int(bonus.count(QLatin1Char('1')) + life.count(QLatin1Char('1')));
    // Both rows make three clicks, each a step of its own. If OK had added a step, three undos
    // would leave the first click in place and the comparison would fail.
    for (int i = 0; i < clicks; ++i) Undo(h);
    QCOMPARE(Differs(h, levelled), QString());
  }

  void HeldArrowIsOneUndoStep_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("caption");  // the figure the hold moves
    QTest::newRow("VIT spin bar") << "HScr_Status(2)"
                                  << "Lbl_Status(2)";
    QTest::newRow("regeneration spin bar") << "HScr_ManaHeal"
                                           << "Lbl_ManaHeal";
    QTest::newRow("level bar") << "HScr_LV"
                               << "Lbl_LV";
  }
  // Three steps are built up, namely page key, hold and single click, and then undone one by one
  // against the snapshots taken in between. In the level bar row all three act on the same bar and
  // must still stay apart.
  void HeldArrowIsOneUndoStep() {
    QFETCH(QString, bar);
    QFETCH(QString, caption);
    Harness h;
    QVERIFY(h.Show());
    const SheetState start = h.window().sheet().Snapshot();
    // Points to spend: five levels by the keyboard, one step.
    QScrollBar* level = h.Bar(QStringLiteral("HScr_LV"));
    // One page is five levels, from 1 to 6, which gives 25 points for the VIT row to spend.
    QTest::keyClick(level, Qt::Key_PageDown);
    QCOMPARE(level->value(), 6);
    const SheetState levelled = h.window().sheet().Snapshot();
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
    Redo(h);

    QScrollBar* held = h.Bar(bar);
    const QString from = h.Text(caption);
    // The press and the release use the same point, the middle of the arrow that adds.
    const QPoint at = BarPart(held, QStyle::SC_ScrollBarAddLine).center();
    QTest::mousePress(held, Qt::LeftButton, Qt::NoModifier, at);
    // The arrow repeats until let go: wait for a few repeats.
    QTRY_VERIFY_WITH_TIMEOUT(
        NumVal(h.Text(caption).toStdString()) >= NumVal(from.toStdString()) + 4, 10000);
    QTest::mouseRelease(held, Qt::LeftButton, Qt::NoModifier, at);
    const SheetState after_hold = h.window().sheet().Snapshot();
    QVERIFY(!(after_hold == levelled));

    // A click after the hold is a step of its own.
    ClickBarPart(held, QStyle::SC_ScrollBarAddLine);
    QVERIFY(!(h.window().sheet().Snapshot() == after_hold));
    // Undone in turn: the click, the whole hold, then the page step.
    Undo(h);
    QCOMPARE(Differs(h, after_hold), QString());
    Undo(h);
    QCOMPARE(Differs(h, levelled), QString());
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  void HeldArrowKeyIsOneUndoStep() {
    Harness h;
    QVERIFY(h.Show());
    const SheetState start = h.window().sheet().Snapshot();
    QScrollBar* level = h.Bar(QStringLiteral("HScr_LV"));
    QCOMPARE(Focus(), level);
    // A held key: one press, presses marked as repeats, one release.
    for (bool repeat : {false, true, true, true, true}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
      QApplication::sendEvent(level, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(level, &release);
    QCOMPARE(level->value(), 6);
    const SheetState held = h.window().sheet().Snapshot();
    QTest::keyClick(level, Qt::Key_Right);
    QTest::keyClick(level, Qt::Key_Right);
    QCOMPARE(level->value(), 8);
    // The two separate key clicks after the hold take an undo each, while the five levels of the
    // hold go back with a single one.
    Undo(h);
    Undo(h);
    QCOMPARE(Differs(h, held), QString());
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  void LevelBarShowsItsFocus() {
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* level = h.Bar(QStringLiteral("HScr_LV"));
    QCOMPARE(Focus(), level);
    // The style marks the focus once the keyboard moves it, as on the boxes.
    Key(Qt::Key_Tab);
    QCOMPARE(FocusName(), QStringLiteral("Chk_Bonus(0)"));
    // Both pictures are taken after the keyboard has moved the focus, so that the focus itself is
    // the only difference between them.
    const QImage unfocused = level->grab().toImage();
    Key(Qt::Key_Backtab);
    QCOMPARE(Focus(), level);
    const QImage focused = level->grab().toImage();
    QVERIFY(focused != unfocused);
    Key(Qt::Key_Tab);
    // Leaving the bar again must restore the first picture exactly, which rules out a lasting
    // change in its look.
    QCOMPARE(level->grab().toImage(), unfocused);
  }
};

}  // namespace

// EntryTests is local to this source file, so the test runner gets it through this function as a
// plain QObject. The object has no parent, so the caller is responsible for deleting it.
QObject* MakeEntryTests() {
  return new EntryTests;
}

}  // namespace orrinwick::testing

#include "entry_tests.moc"
