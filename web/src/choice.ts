// When a drop-down's choice is made. One picked from its open list is made
// at once. The arrow keys on a closed drop-down change its value at every
// press (so do typed letters); that is the user looking, not choosing: the
// choice is made when Enter confirms it or the focus leaves the drop-down.
import { markApplied } from "./app/place";

export function onChoice(select: HTMLSelectElement, choose: () => void): void {
  // Set from a key press until the events of its default action are over.
  let keyed = false;
  const chosen = () => {
    const option = select.selectedOptions[0];
    if (option === undefined || option.defaultSelected) return;
    markApplied(select);
    choose();
  };
  select.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      chosen();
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
  select.addEventListener("blur", () => {
    if (select.isConnected) chosen();
  });
}
