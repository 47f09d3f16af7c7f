// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { freshPage } from "../testing/fresh-page";

describe("applyLanguage", () => {
  it.each([
    ['{"language":"ja"}', "es-ES", "ja", "Tovikを終了", "Tovikを開く"],
    ["{}", "es-ES", "es", "Salir de Tovik", "Abrir Tovik"],
    ["{}", "fr-FR", "en", "Quit Tovik", "Open Tovik"],
    ['{"language":"pt"}', "es-ES", "pt", "Quit Tovik", "Open Tovik"],
  ])("with prefs %s and the system's %s chooses %s and relabels the tray", async (stored, tag, code, quit, open) => {
    const page = await freshPage({ stored, answer: async () => null });
    const { applyLanguage } = await import("./language");
    page.setSystemLanguageTag(tag);
    applyLanguage();
    expect(document.documentElement.lang).toBe(code);
    expect(page.calls).toEqual([{ command: "label_tray", args: { quit, open } }]);
  });

  it("leaves the tray alone in a plain browser", async () => {
    const page = await freshPage({ stored: '{"language":"es"}' });
    const { applyLanguage } = await import("./language");
    applyLanguage();
    expect(document.documentElement.lang).toBe("es");
    expect(page.calls).toEqual([]);
  });
});
