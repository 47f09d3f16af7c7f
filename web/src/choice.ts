// When a drop-down's choice is made. One picked from its open list is made
// at once. The arrow keys on a closed drop-down change its value at every
// press (so do typed letters); that is the user looking, not choosing: the
// choice is made when Enter confirms it or the focus leaves the drop-down.
import { markApplied } from "./app/place";

export function onChoice(select: HTMLSelectElement, choose: () => void): void {
  // Set from a key press until the events of its default action are over.
  let keyed = false;
  const chosen = (): boolean => {
    const option = select.selectedOptions[0];
    if (!select.isConnected || option === undefined || option.defaultSelected) return false;
    markApplied(select);
    choose();
    return true;
  };

  select.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      // Confirming a choice does not open the list as well.
      if (chosen()) event.preventDefault();
      return;
    }
    keyed = true;
    setTimeout(() => {
      keyed = false;
    });
  });
  select.addEventListener("change", () => {
    if (!keyed) chosen();
  });
  // After the events of the moment: a choice made as the focus leaves must
  // not render before the focus has reached the element the user went to.
  select.addEventListener("blur", () => setTimeout(chosen));
}
