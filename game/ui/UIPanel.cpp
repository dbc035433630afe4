/*
 * Delays a panel's deactivation until its leaving animations have played. Hide sets _hiding, turns
 * off the focus scope and starts the animations; the end of the longest one deactivates the panel.
 * OnEnable undoes both, so a panel shown again is ready for use.
 */
#include "game/ui/UIPanel.h"

#include <vector>

#include "engine/ui/FocusScope.h"
#include "game/ui/UIAnimationSet.h"

namespace game {

QT_DEFINE_COMPONENT(UIPanel)

void UIPanel::OnEnable() {
  _hiding = false;
  if (auto* scope = GetComponent<engine::FocusScope>()) scope->SetEnabled(true);
}

void UIPanel::Show() {
  if (gameObject()->activeSelf() && !_hiding) return;
  // The reactivation below relies on OnEnable to clear _hiding.
  if (_hiding) gameObject()->SetActive(false);  // shown again on its way out: come in afresh
  gameObject()->SetActive(true);
}

void UIPanel::Hide() {
  if (!gameObject()->activeSelf() || _hiding) return;
  std::vector<UIAnimationSet*> sets;
  gameObject()->GetComponentsInChildren<UIAnimationSet>(sets);
  // The panel goes when the longest of its leaving animations ends.
  UIAnimationSet* longest = nullptr;
  // Starting below zero lets an animation of zero duration count. With durations 0.2 and 0.5 the
  // panel waits for the 0.5 one; on a tie the first set found is kept.
  float longestSec = -1.0f;
  for (UIAnimationSet* set : sets)
    if (UIAnimationSet::Animation* a = set->Find(HIDE); a && a->duration > longestSec) {
      longest = set;
      longestSec = a->duration;
    }
  if (!longest) {
    gameObject()->SetActive(false);
    return;
  }
  _hiding = true;
  if (auto* scope = GetComponent<engine::FocusScope>()) scope->SetEnabled(false);
  // A handle instead of this, because the panel may be destroyed before the animation ends.
  engine::Handle<UIPanel> self(this);
  for (UIAnimationSet* set : sets) {
    if (!set->Find(HIDE)) continue;
    if (set == longest)
      set->Play(HIDE, true, [self] {
        // _hiding is false if the panel was shown again in the meantime, and then it must stay
        // active.
        if (UIPanel* p = self.Get(); p && p->_hiding) p->gameObject()->SetActive(false);
      });
    else
      set->Play(HIDE);
  }
}

void UIPanel::HideOrDeactivate(engine::GameObject* panel) {
  if (!panel) return;
  if (auto* p = panel->GetComponent<UIPanel>())
    p->Hide();
  else
    panel->SetActive(false);
}

}  // namespace game
