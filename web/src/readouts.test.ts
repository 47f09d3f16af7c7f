// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { lookupProfile } from "../catalog/resolve";
import type { Readout } from "../catalog/types";
import { setLanguage } from "./i18n";
import { automaticReadouts, humanize, readoutView } from "./readouts";

afterEach(() => setLanguage("en"));

// A readout of the catalog, found by its device type and field.
function catalogReadout(type: string, field: string): Readout {
  const readout = lookupProfile("physical", type).readouts.find((candidate) => candidate.field === field);
  if (readout === undefined) throw new Error(`${type} has no readout of ${field}`);
  return readout;
}

describe("humanize", () => {
  it.each([
    ["ChargeDone", "Charge done"],
    ["onlineStatus", "Online status"],
    ["CO2", "Co2"],
    ["lightLevel", "Light level"],
    ["GotoChargeBase", "Goto charge base"],
    ["time_out_not_close", "Time out not close"],
    ["TIMEOUTNOTCLOSE", "Timeoutnotclose"],
    ["on", "on"],
    ["Stand by", "Stand by"],
    ["a\tb", "a\tb"],
    ["", ""],
  ])("%j reads %j", (text, readable) => {
    expect(humanize(text)).toBe(readable);
  });
});

describe("readoutView", () => {
  it.each<[string, string, string, unknown, string, boolean]>([
    ["a meter's temperature", "Meter", "temperature", 21.46, "21.5°C", false],
    ["a meter's humidity", "Meter", "humidity", 45, "45%", false],
    ["a plug's voltage", "Plug Mini (US)", "voltage", 229.6, "230 V", false],
    ["CO₂ above the limit", "MeterPro(CO2)", "CO2", 1201, "1201 ppm", true],
    ["CO₂ at the limit", "MeterPro(CO2)", "CO2", 1200, "1200 ppm", false],
    ["CO₂ as a text is never an alert", "MeterPro(CO2)", "CO2", "1300", "1300 ppm", false],
    ["a leak", "Water Detector", "status", 1, "Leak!", true],
    ["a leak given as text", "Water Detector", "status", "1", "Leak!", true],
    ["dry", "Water Detector", "status", 0, "Dry", false],
    ["a jammed lock", "Smart Lock", "lockState", "jammed", "Jammed!", true],
    ["OPEN finds no display word", "Contact Sensor", "openState", "OPEN", "Open", false],
    ["TIMEOUTNOTCLOSE is an alert without a display word", "Contact Sensor", "openState", "TIMEOUTNOTCLOSE", "Timeoutnotclose", true],
    ["a boolean with display words", "Curtain", "moving", true, "Moving", false],
    ["a boolean without", "Hub 2", "moveDetected", false, "None", false],
    ["a vacuum's status", "K10+", "workingStatus", "ChargeDone", "Charge done", false],
    // Only the map's own entries are display words.
    ["an inherited name", "Water Detector", "status", "toString", "To string", false],
    ["another inherited name", "Smart Lock", "lockState", "constructor", "Constructor", false],
  ])("%s", (_case, type, field, value, text, alert) => {
    const view = readoutView(catalogReadout(type, field), { [field]: value });
    expect(view && { text: view.text, alert: view.alert }).toEqual({ text, alert });
  });

  it("shows Yes or No for a boolean without display words, in the page's language", () => {
    const readout: Readout = { field: "calibrate", label: "Calibrated" };
    expect(readoutView(readout, { calibrate: true })?.text).toBe("Yes");
    setLanguage("es");
    expect(readoutView(readout, { calibrate: false })?.text).toBe("No");
    expect(readoutView(catalogReadout("K10+", "workingStatus"), { workingStatus: "ChargeDone" })?.text).toBe(
      "Carga completa",
    );
    expect(readoutView(catalogReadout("Contact Sensor", "openState"), { openState: "OPEN" })?.text).toBe("Abierto");
  });

  it("shows nothing before the status, for a missing field or for a value that is no plain value", () => {
    const battery: Readout = { field: "battery", label: "Battery", unit: "%" };
    for (const status of [undefined, {}, { battery: null }, { battery: {} }, { battery: [80] }]) {
      expect(readoutView(battery, status)).toBeUndefined();
    }
    expect(readoutView({ field: "toString", label: "x" }, {})).toBeUndefined();
  });

  it("carries the label and the primary and advanced flags", () => {
    expect(readoutView(catalogReadout("Meter", "temperature"), { temperature: 20 })).toEqual({
      label: "Temperature",
      text: "20.0°C",
      alert: false,
      primary: true,
      advanced: false,
    });
    expect(readoutView(catalogReadout("Plug Mini (US)", "voltage"), { voltage: 1 })).toMatchObject({
      primary: false,
      advanced: true,
    });
  });
});

describe("automaticReadouts", () => {
  const status = {
    deviceId: "X1",
    deviceType: "Quantum Toaster",
    hubDeviceId: "H1",
    power: "on",
    version: "V1.2",
    battery: 80,
    onlineStatus: "online",
    nested: { a: 1 },
    list: [1],
    gone: null,
    deviceName: "Toaster",
  };

  it("lists every plain member in the status's order, less the identities", () => {
    expect(automaticReadouts(status)).toEqual([
      { field: "power", label: "Power" },
      { field: "battery", label: "Battery" },
      { field: "onlineStatus", label: "Online status" },
    ]);
    expect(automaticReadouts(undefined)).toEqual([]);
  });

  it("labels and shows them in the page's language", () => {
    setLanguage("es");
    const views = automaticReadouts(status).map((readout) => readoutView(readout, status));
    expect(views.map((view) => [view?.label, view?.text])).toEqual([
      ["Encendido", "on"],
      ["Batería", "80"],
      ["Conexión", "En línea"],
    ]);
  });
});
