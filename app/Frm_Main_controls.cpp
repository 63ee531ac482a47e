// The controls of Frm_Main: their kinds, positions, sizes, design-time
// captions, the font and the tab order.
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <utility>

#include "app/Frm_Main.h"
#include "app/client_area.h"
#include "app/fitting_label.h"
#include "app/spin_bar.h"
#include "app/window_font.h"
#include "rules/figures.h"
#include "texts/program_texts.h"

namespace orrinwick {

// Dividing by 15.0 keeps the fraction for lround: 280 twips are 18.67 and give 19 pixels, where
// integer division would give 18.
int Twips(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

namespace {

// Rounds the four values one by one, so a right edge is the rounded left plus the rounded width,
// not the rounded sum. The values used below are multiples of 15 and so exact, apart from the
// boxes' height.
QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

enum class Align { Left, Right };

QLabel* MakeLabel(QWidget* parent, const QString& caption, QRect rect, Align align) {
  auto* label = new FittingLabel(caption, parent);
  label->setGeometry(rect);
  // Plain text, so that a caption holding markup characters is shown as written and not read as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment((align == Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

// A label that names another control; its caption never changes.
void FixedLabel(QWidget* parent, const char* name, const QString& caption, QRect rect) {
  // Named here and not passed to Register: Control() does not return such a label, so
  // ControlChanged does not write to it.
  MakeLabel(parent, caption, rect, Align::Left)->setObjectName(QString::fromLatin1(name));
}

// The caption of the label naming a figure's row, as the figure table gives it.
QString RowLabel(ControlId id) {
  // The id must have an entry in the figure table, because the result is read without a null test.
  return QString::fromUtf8(FindFigure(id)->label);
}

// The unit shown after a figure ("%").
QString Unit(ControlId id) {
  return QString::fromUtf8(FindFigure(id)->unit);
}

}  // namespace

// Called from the constructor before planner_ is made and before the sheet has a view. The
// registered widgets hold placeholders until Form_Load shows the sheet's values. SetTabOrder and
// NameControls find their widgets through the registrations made here.
void Frm_Main::BuildControls() {
  setFont(WindowFont());
  auto* client = new ClientArea(this);
  client->setFixedSize(Twips(6630), Twips(3960));
  setCentralWidget(client);
  // Made before the first bar: MakeLevelBar and the spin_bar lambda below both read bar_style_,
  // which is null until here.
  bar_style_ = MakeBarStyle(this);

  const auto caption_label = [this](QWidget* parent, ControlId id, QRect rect, Align align) {
    // The control's name is only a first text; ShowAllControls later puts the sheet's caption in
    // its place.
    QLabel* label = MakeLabel(parent, QString::fromLatin1(ControlName(id.ctl)), rect, align);
    Register(id, label);
    return label;
  };
  const auto spin_bar = [this](QWidget* parent, ControlId id, QRect rect) {
    QScrollBar* bar = MakeSpinBar(parent, bar_style_);
    bar->setGeometry(rect);
    // From this call on, a change of the bar's value reaches the sheet through OnWidgetChanged.
    Register(id, bar);
  };

  // The level bar comes first in the focus chain: it has the focus at start.
  QScrollBar* level = MakeLevelBar(client, bar_style_);
  level->setGeometry(TwipsRect(1560, 480, 1695, 255));
  Register({Ctl::HScr_LV}, level);

  FixedLabel(client, "Lbl_ClassLab", RowLabel({Ctl::Lbl_Class}), TwipsRect(120, 120, 855, 255));
  caption_label(client, {Ctl::Lbl_Class}, TwipsRect(1080, 120, 1695, 255), Align::Left);
  spin_bar(client, {Ctl::HScr_Class}, TwipsRect(2760, 120, 495, 255));
  FixedLabel(client, "Lbl_LVLab", RowLabel({Ctl::Lbl_LV}), TwipsRect(120, 480, 855, 255));
  caption_label(client, {Ctl::Lbl_LV}, TwipsRect(1080, 480, 375, 255), Align::Right);
  FixedLabel(client, "Lbl_BonusLab", RowLabel({Ctl::Lbl_Bonus}), TwipsRect(3600, 480, 855, 255));
  caption_label(client, {Ctl::Lbl_Bonus}, TwipsRect(4560, 480, 375, 255), Align::Right);

  // The frame's controls are placed relative to the frame.
  auto* frame = new QGroupBox(QString::fromUtf8(texts::kStatusFrameCaption), client);
  frame->setObjectName(QStringLiteral("Fra_Status"));
  frame->setGeometry(TwipsRect(120, 840, 2895, 3015));
  frame->setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < 4; ++i) {
    // Rows at 360, 720, 1080 and 1440. The next group starts at 1920 instead of 1800, so it stands
    // 120 twips (8 pixels) further off.
    const int top = 360 + 360 * i;
    MakeLabel(frame, RowLabel({Ctl::Lbl_Status, i}), TwipsRect(240, top, 1095, 255), Align::Left)
        ->setObjectName(QStringLiteral("Lbl_StatusLab(%1)").arg(i));
    caption_label(frame, {Ctl::Lbl_Status, i}, TwipsRect(1440, top, 495, 255), Align::Right);
    spin_bar(frame, {Ctl::HScr_Status, i}, TwipsRect(2160, top, 495, 255));
  }
  FixedLabel(frame, "Lbl_STAMINALab", RowLabel({Ctl::Lbl_STAMINA}),
             TwipsRect(240, 1920, 1095, 255));
  caption_label(frame, {Ctl::Lbl_STAMINA}, TwipsRect(1440, 1920, 495, 255), Align::Right);
  FixedLabel(frame, "Lbl_LIFELab", RowLabel({Ctl::Lbl_LIFE}), TwipsRect(240, 2280, 1095, 255));
  caption_label(frame, {Ctl::Lbl_LIFE}, TwipsRect(1440, 2280, 495, 255), Align::Right);
  caption_label(frame, {Ctl::Lbl_RealLife}, TwipsRect(1920, 2280, 735, 255), Align::Left);
  FixedLabel(frame, "Lbl_MANALab", RowLabel({Ctl::Lbl_MANA}), TwipsRect(240, 2640, 1095, 255));
  caption_label(frame, {Ctl::Lbl_MANA}, TwipsRect(1440, 2640, 495, 255), Align::Right);
  caption_label(frame, {Ctl::Lbl_RealMana}, TwipsRect(1920, 2640, 735, 255), Align::Left);

  // One row per difficulty: Normal, NightMare, Hell.
  for (int q = 0; q < 3; ++q) {
    const int top = 960 + 360 * q;
    MakeLabel(client, RowLabel({Ctl::Chk_Bonus, q}), TwipsRect(3120, top, 735, 255), Align::Left)
        ->setObjectName(QStringLiteral("Lbl_Events(%1)").arg(q));
  }
  // The boxes are made in tab order.
  for (const auto& [ctl, left] :
       {std::pair{Ctl::Chk_Bonus, 3960}, std::pair{Ctl::Chk_Life, 5280}}) {
    // The outer loop takes one kind at a time, so the three Chk_Bonus boxes are made before the
    // first Chk_Life; q only picks the row.
    for (int q = 0; q < 3; ++q) {
      // A box's caption is the reward it stands for.
      auto* box = new QPushButton(QString::fromUtf8(FindFigure({ctl, q})->words), client);
      // Checkable, so that a click raises toggled, which Register passes on as 1 or 0.
      box->setCheckable(true);
      box->setAutoDefault(false);
      box->setGeometry(TwipsRect(left, 960 + 360 * q, 1215, 280));
      box->setFocusPolicy(Qt::StrongFocus);
      Register({ctl, q}, box);
    }
  }

  // Flat life, flat mana, mana in percent.
  for (int i = 0; i < 3; ++i) {
    // Tops 2160, 2520 and 2880. Lbl_Unit at 2880 therefore belongs to the row of element 2, and
    // Lbl_ManaHeal at 3240 carries on the same step.
    const int top = 2160 + 360 * i;
    MakeLabel(client, RowLabel({Ctl::Lbl_Enchant, i}), TwipsRect(3120, top, 1335, 255), Align::Left)
        ->setObjectName(QStringLiteral("Lbl_EnchantLab(%1)").arg(i));
    caption_label(client, {Ctl::Lbl_Enchant, i}, TwipsRect(4440, top, 495, 255), Align::Right)
        ->setText(QString::fromUtf8(texts::kEnchantSampleCaption));
    spin_bar(client, {Ctl::HScr_Enchant, i}, TwipsRect(5160, top, 495, 255));
  }
  FixedLabel(client, "Lbl_Unit", Unit({Ctl::Lbl_Enchant, 2}), TwipsRect(4920, 2880, 135, 255));

  FixedLabel(client, "Lbl_ManaHealLab", RowLabel({Ctl::Lbl_ManaHeal}),
             TwipsRect(3120, 3240, 1335, 255));
  caption_label(client, {Ctl::Lbl_ManaHeal}, TwipsRect(4440, 3240, 495, 255), Align::Right)
      ->setText(QString::fromUtf8(texts::kManaHealSampleCaption));
  FixedLabel(client, "Lbl_ManaHealUnit", Unit({Ctl::Lbl_ManaHeal}),
             TwipsRect(4920, 3240, 135, 255));
  spin_bar(client, {Ctl::HScr_ManaHeal}, TwipsRect(5160, 3240, 495, 255));
  caption_label(client, {Ctl::Lbl_Heal}, TwipsRect(5760, 3240, 735, 255), Align::Right)
      ->setText(QString::fromUtf8(texts::kHealSampleCaption));

  // The window is not shown yet: Qt remembers this widget and gives it the keyboard focus once the
  // window becomes active.
  level->setFocus(Qt::OtherFocusReason);
}

// Each setTabOrder call puts one widget straight after the previous one, so six calls link seven
// widgets. BuildControls must have run first, as Control() gives nullptr for a widget not yet
// registered.
void Frm_Main::SetTabOrder() {
  // HScr_LV, Chk_Bonus(0..2), Chk_Life(0..2), and round again.
  QWidget* previous = Control({Ctl::HScr_LV});
  for (Ctl ctl : {Ctl::Chk_Bonus, Ctl::Chk_Life}) {
    for (int q = 0; q < 3; ++q) {
      QWidget* next = Control({ctl, q});
      setTabOrder(previous, next);
      previous = next;
    }
  }
}

}  // namespace orrinwick
