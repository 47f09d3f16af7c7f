import { afterEach, describe, expect, it, vi } from "vitest";

async function loadBridge(injected?: { invoke: (...args: unknown[]) => Promise<unknown> }) {
  vi.resetModules();
  if (injected === undefined) {
    vi.stubGlobal("window", undefined);
  } else {
    vi.stubGlobal("window", { __TOVIK_BRIDGE__: injected });
  }
  return import("./bridge");
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("bridge", () => {
  it("outside the program is not in the app and rejects every call without throwing", async () => {
    const bridge = await loadBridge();
    expect(bridge.inApp).toBe(false);
    const call = bridge.invoke("has_credentials");
    await expect(call).rejects.toThrow(/has_credentials/);
  });

  it("inside the program hands command and arguments to the shell and passes its answers through", async () => {
    const commandError = { code: null, kind: "network", message: "offline" };
    const shell = {
      invoke: vi.fn(async (command: unknown) => {
        if (command === "warm_up") {
          throw commandError;
        }
        return { ok: true };
      }),
    };
    const bridge = await loadBridge(shell);
    expect(bridge.inApp).toBe(true);
    await expect(bridge.invoke("window|hide", { label: "main" })).resolves.toEqual({ ok: true });
    expect(shell.invoke).toHaveBeenCalledWith("window|hide", { label: "main" });
    await expect(bridge.invoke("warm_up")).rejects.toBe(commandError);
  });
});
