#include "rules/summary.h"

#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {

namespace {

// The figure's row word: "LIFE", "追加 Mana", "普通".
std::string Word(ControlId id) {
  return RowWord(*FindFigure(id));
}

// The figure's text, with its unit where the window shows one: "+5 %".
std::string Value(const SheetState& s, ControlId id) {
  const Figure& f = *FindFigure(id);
  std::string text = FigureText(s, f);
  if (*f.unit != '\0') text = texts::SummaryWithUnit(text, f.unit);
  return text;
}

// " (123)" after a figure when equipment changes it.
std::string WithEquipment(const std::string& plain, const std::string& real) {
  return real.empty() ? plain : texts::SummaryWithEquipment(plain, real);
}

}  // namespace

std::string BuildSummary(const SheetState& s) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  auto named = [&s](ControlId id) { return texts::SummaryField(Word(id), Value(s, id)); };
  line(named({Ctl::Lbl_Class}));
  line(named({Ctl::Lbl_LV}) + texts::kSummaryGap + named({Ctl::Lbl_Bonus}));
  for (int i = 0; i < 4; ++i) {
    const std::string added = SignedNumText(s.AddStat[static_cast<size_t>(i)]);
    line(texts::SummaryAside(named({Ctl::Lbl_Status, i}), added));
  }
  line(named({Ctl::Lbl_STAMINA}));
  line(texts::SummaryField(Word({Ctl::Lbl_LIFE}), WithEquipment(s.Lbl_LIFE, s.Lbl_RealLife)));
  line(texts::SummaryField(Word({Ctl::Lbl_MANA}), WithEquipment(s.Lbl_MANA, s.Lbl_RealMana)));
  line(texts::SummaryAside(named({Ctl::Lbl_ManaHeal}), s.Lbl_Heal));
  line(named({Ctl::Lbl_Enchant, 0}) + texts::kSummaryGap + named({Ctl::Lbl_Enchant, 1}) +
       texts::kSummaryGap + named({Ctl::Lbl_Enchant, 2}));
  // One line per difficulty: the rewards taken on it, by the boxes' captions.
  for (int q = 0; q < 3; ++q) {
    std::string taken;
    for (Ctl box : {Ctl::Chk_Bonus, Ctl::Chk_Life}) {
      const Figure& f = *FindFigure({box, q});
      if (ValueIn(s, f.id) != 1) continue;
      if (!taken.empty()) taken += texts::kSummaryTakenSeparator;
      taken += f.words;
    }
    line(texts::SummaryField(Word({Ctl::Chk_Bonus, q}),
                             taken.empty() ? texts::kSummaryNoneTaken : taken));
  }
  return out;
}

}  // namespace orrinwick
