#include "app/accessibility.h"

#include <QAbstractButton>
#include <QLabel>

#include "app/Frm_Main.h"
#include "app/fitting_label.h"

namespace orrinwick {

QString RowName(const QString& caption) {
  QString name = caption.trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.simplified();
}

namespace {

QString LabelCaption(const Frm_Main& window, const QString& object_name) {
  const auto* label = window.findChild<QLabel*>(object_name);
  return label != nullptr ? RowName(label->text()) : QString();
}

QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

QString AccessibleName(const Frm_Main& window, ControlId id) {
  const auto row = [&window](const QString& label) { return LabelCaption(window, label); };
  switch (id.ctl) {
    case Ctl::Lbl_Class:
    case Ctl::HScr_Class:
      return row(QStringLiteral("Lbl_ClassLab"));
    case Ctl::Lbl_LV:
    case Ctl::HScr_LV:
      return row(QStringLiteral("Lbl_LVLab"));
    case Ctl::Lbl_Bonus:
      return row(QStringLiteral("Lbl_BonusLab"));
    case Ctl::Lbl_Status:
    case Ctl::HScr_Status:
      return row(Indexed("Lbl_StatusLab", id.index));
    case Ctl::Lbl_STAMINA:
      return row(QStringLiteral("Lbl_STAMINALab"));
    case Ctl::Lbl_LIFE:
      return row(QStringLiteral("Lbl_LIFELab"));
    // The bracketed figure beside LIFE and MANA: the value with equipment.
    case Ctl::Lbl_RealLife:
      return row(QStringLiteral("Lbl_LIFELab")) + QStringLiteral(" 追加込み");
    case Ctl::Lbl_MANA:
      return row(QStringLiteral("Lbl_MANALab"));
    case Ctl::Lbl_RealMana:
      return row(QStringLiteral("Lbl_MANALab")) + QStringLiteral(" 追加込み");
    case Ctl::Lbl_Enchant:
    case Ctl::HScr_Enchant: {
      // Two rows read "追加 Mana"; the percentage row alone carries the unit.
      QString name = row(Indexed("Lbl_EnchantLab", id.index));
      if (id.index == 2) name += QLatin1Char(' ') + row(QStringLiteral("Lbl_Unit"));
      return name;
    }
    case Ctl::Lbl_ManaHeal:
    case Ctl::HScr_ManaHeal:
      return row(QStringLiteral("Lbl_ManaHealLab"));
    case Ctl::Lbl_Heal:
      return row(QStringLiteral("Lbl_ManaHealLab")) + QStringLiteral(" /s");
    case Ctl::Chk_Bonus:
    case Ctl::Chk_Life: {
      // The difficulty of the row, then the reward on the box.
      const auto* box = qobject_cast<const QAbstractButton*>(window.Control(id));
      return row(Indexed("Lbl_Events", id.index)) + QLatin1Char(' ') +
             (box != nullptr ? box->text() : QString());
    }
  }
  return QString();
}

void NameControls(Frm_Main& window) {
  for (const ControlId& id : AllControls()) {
    QWidget* w = window.Control(id);
    if (w == nullptr) continue;
    w->setAccessibleName(AccessibleName(window, id));
    if (auto* figure = qobject_cast<FittingLabel*>(w)) figure->SetDescribesText(true);
  }
}

}  // namespace orrinwick
