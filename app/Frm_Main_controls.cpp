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
#include "rules/layout.h"
#include "texts/program_texts.h"

namespace orrinwick {

// Dividing by 15.0 keeps the fraction for lround: 280 twips are 18.67 and give 19 pixels, where
// integer division would give 18.
int Twips(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

namespace {

QRect PixelRect(const TwipsRect& r) {
  return QRect(Twips(r.left), Twips(r.top), Twips(r.width), Twips(r.height));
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

void Frm_Main::BuildControls() {
  setFont(WindowFont());
  auto* client = new ClientArea(this);
  client->setFixedSize(Twips(kClientWidthTwips), Twips(kClientHeightTwips));
  setCentralWidget(client);
  bar_style_ = MakeBarStyle(this);

  // Every control where the layout table has it; the frame's controls are
  // placed relative to the frame.
  QGroupBox* frame = nullptr;
  const SheetState design_time;
  for (const ControlPlace& p : Layout()) {
    QWidget* parent = p.within == Within::StatusFrame ? static_cast<QWidget*>(frame) : client;
    const QRect rect = PixelRect(p.rect);
    const Align align = p.align == TextAlign::Right ? Align::Right : Align::Left;
    QString name = QString::fromLatin1(p.name);
    if (p.index >= 0) name += QStringLiteral("(%1)").arg(p.index);
    switch (p.kind) {
      case Placed::Frame:
        frame = new QGroupBox(QString::fromUtf8(texts::kStatusFrameCaption), client);
        frame->setObjectName(name);
        frame->setGeometry(rect);
        frame->setFocusPolicy(Qt::NoFocus);
        break;
      case Placed::RowLabel:
        MakeLabel(parent, RowLabel(p.control), rect, align)->setObjectName(name);
        break;
      case Placed::UnitLabel:
        MakeLabel(parent, Unit(p.control), rect, align)->setObjectName(name);
        break;
      case Placed::CaptionLabel:
        // The design-time caption until the sheet is shown.
        Register(p.control,
                 MakeLabel(parent, QString::fromStdString(CaptionIn(design_time, p.control)), rect,
                           align));
        break;
      case Placed::LevelBar:
      case Placed::SpinBar: {
        QScrollBar* bar = p.kind == Placed::LevelBar ? MakeLevelBar(parent, bar_style_)
                                                     : MakeSpinBar(parent, bar_style_);
        bar->setGeometry(rect);
        Register(p.control, bar);
        break;
      }
      case Placed::Box: {
        // A box's caption is the reward it stands for.
        auto* box = new QPushButton(QString::fromUtf8(FindFigure(p.control)->words), parent);
        box->setCheckable(true);
        box->setAutoDefault(false);
        box->setGeometry(rect);
        box->setFocusPolicy(Qt::StrongFocus);
        Register(p.control, box);
        break;
      }
    }
  }
  // The level bar comes first in the focus chain: it has the focus at start.
  Control({Ctl::HScr_LV})->setFocus(Qt::OtherFocusReason);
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
