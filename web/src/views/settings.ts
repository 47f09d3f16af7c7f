// The settings screen for now: only the way back. Its settings come later.
import { render, screenHeader, state } from "../app/state";
import { buildElement } from "../dom";
import { translate } from "../i18n";

export function settingsView(): HTMLElement {
  const back = () => {
    state.screen = "main";
    render();
  };
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader(translate("Settings"), [], back),
    buildElement("div", { class: "content padded" }),
  );
}
