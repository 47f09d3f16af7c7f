// The page's entry module: fills the table of screens and starts the page.
// It also exports the bridge, which the binding modules import from here so
// that the page and they share one instance, and a few of the page's
// functions for its browser tests.
import "./style.css";
import { startApp } from "./app/start";
import { registerView } from "./app/state";
import { mainView } from "./views/main";
import { settingsView } from "./views/settings";
import { setupView } from "./views/setup";

export { showToast } from "./app/state";
export { inApp, invoke } from "./bridge";
export { sendCommand } from "./flows";
export { hideWindow, openLink, setStartAtLogin, startsAtLogin } from "./shell";

registerView("main", mainView);
registerView("setup", setupView);
registerView("settings", settingsView);
void startApp();
