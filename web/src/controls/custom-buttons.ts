// Custom infrared buttons on a remote's card. Not built yet: the card shows
// nothing for them.
import type { CustomButtonsControl } from "../../catalog/types";
import type { ControlContext } from "./context";

export function renderCustomButtons(_context: ControlContext, _control: CustomButtonsControl): HTMLElement | undefined {
  return undefined;
}
