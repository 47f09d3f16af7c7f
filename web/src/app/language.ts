// Choosing the page's language: the one the user picked, else the system's.
import { inApp } from "../bridge";
import { labelTray } from "../backends/commands";
import { detectLanguage, setLanguage, translate } from "../i18n";
import { prefs } from "../prefs";
import { systemLanguageTag } from "./state";

/**
 * Sets the language chosen in the preferences, else the system's, and inside
 * the program relabels the tray menu in it without waiting for the answer.
 */
export function applyLanguage(): void {
  setLanguage(prefs.language ?? detectLanguage(systemLanguageTag()));
  if (inApp) void labelTray(translate("Quit Tovik"), translate("Open Tovik"));
}
