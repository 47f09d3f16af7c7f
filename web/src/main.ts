// The page's entry module. It also exports the bridge, which the binding
// modules import from here so that the page and they share one instance.
import "./style.css";
import { hideWindow } from "./shell";

export { inApp, invoke } from "./bridge";
export { hideWindow, openLink, setStartAtLogin, startsAtLogin } from "./shell";

function mount(root: HTMLElement): void {
  const header = document.createElement("header");
  const title = document.createElement("h1");
  title.textContent = "Tovik";
  header.append(title);
  root.replaceChildren(header);
}

const root = document.getElementById("app");
if (root !== null) {
  mount(root);
}

document.addEventListener("keydown", (event) => {
  if (event.key === "Escape") {
    void hideWindow();
  }
});
