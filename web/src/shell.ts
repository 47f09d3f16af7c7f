// The page's calls to the shell's own facilities. Each binding module is
// fetched on first use only, and only inside the program: a plain browser never
// loads them and uses its own fallbacks instead.
import { inApp } from "./bridge";

// The popup window's label as the program configures it.
const windowLabel = "main";

export async function hideWindow(): Promise<void> {
  if (!inApp) {
    return;
  }
  const windowBinding = await import("./bindings/window");
  await windowBinding.hideWindow(windowLabel);
}

export async function openLink(url: string): Promise<void> {
  if (!inApp) {
    window.open(url, "_blank");
    return;
  }
  const opener = await import("./bindings/opener");
  await opener.openUrl(url);
}

// Outside the program there is no start at login to ask about or change.
async function autostartBinding() {
  if (!inApp) {
    throw new Error("start at login needs the Tovik shell");
  }
  return import("./bindings/autostart");
}

export async function startsAtLogin(): Promise<boolean> {
  return (await autostartBinding()).isEnabled();
}

export async function setStartAtLogin(enabled: boolean): Promise<void> {
  const autostart = await autostartBinding();
  await (enabled ? autostart.enable() : autostart.disable());
}
