// The first screen without credentials, for now: what Tovik needs, and the
// way into the demo. Entering the token and secret comes later.
import { screenHeader, setBackend, state } from "../app/state";
import { DemoBackend } from "../backends/demo";
import { buildElement } from "../dom";
import { loadList } from "../flows";
import { translate } from "../i18n";
import { prefs, savePrefs } from "../prefs";

function enterDemo(): void {
  prefs.demo = true;
  savePrefs();
  setBackend(new DemoBackend());
  state.screen = "main";
  // The load renders at once, with its loading mark.
  void loadList();
}

export function setupView(): HTMLElement {
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader(translate("Connect SwitchBot")),
    buildElement(
      "div",
      { class: "content padded" },
      buildElement("p", {}, translate("Tovik needs your SwitchBot token and secret key. It takes about a minute:")),
      buildElement("div", { class: "divider" }),
      buildElement(
        "button",
        { class: "link", type: "button", onClick: enterDemo },
        translate("Just looking? Try the demo with sample devices"),
      ),
    ),
  );
}
