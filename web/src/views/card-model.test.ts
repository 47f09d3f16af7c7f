// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { lookupProfile } from "../../catalog/resolve";
import type { DeviceKind } from "../../catalog/types";
import type { Device, StatusRecord } from "../backends/backend";
import { setLanguage } from "../i18n";
import { cardFacts, cardSubtitle } from "./card-model";

afterEach(() => setLanguage("en"));

function card(type: string, status?: StatusRecord, kind: DeviceKind = "physical", cloud?: boolean) {
  const device: Device = { id: "D1", name: "Device", kind, type, cloud };
  const facts = cardFacts(device, lookupProfile(kind, type), status);
  return {
    facts,
    subtitle: cardSubtitle(device, facts),
    quick: facts.quick?.label,
    controls: facts.otherControls.map((control) => control.label),
    body: facts.bodyReadouts.map((view) => `${view.label}: ${view.text}`),
  };
}

describe("the card's subtitle", () => {
  it.each<[string, string, StatusRecord | undefined, DeviceKind, string]>([
    ["before the status, the translated type", "Color Bulb", undefined, "physical", "Color Bulb"],
    ["a remote: its type and infrared", "TV", undefined, "infrared", "TV · infrared"],
    ["a DIY remote without DIY", "DIY Set Top Box", undefined, "infrared", "Set Top Box · infrared"],
    ["only one leading DIY goes", "DIY DIY Fan", undefined, "infrared", "DIY Fan · infrared"],
    ["an unknown type as reported", "Quantum Toaster", undefined, "physical", "Quantum Toaster"],
    ["primary readouts", "Meter", { temperature: 21.46, humidity: 45, battery: 90 }, "physical", "21.5°C · 45%"],
    [
      "an alert joins after the primary ones",
      "MeterPro(CO2)",
      { CO2: 1320, temperature: 22.1, humidity: 51, battery: 100 },
      "physical",
      "22.1°C · 51% · 1320 ppm",
    ],
    ["a sensor without its primary fields: the battery alone", "Meter", { battery: 80 }, "physical", "80%"],
    ["a sensor without any: the first two plain readouts", "Hub 2", { lightLevel: 3, moveDetected: true }, "physical", "Detected"],
    ["a lock's state", "Smart Lock", { lockState: "jammed", battery: 50 }, "physical", "Jammed!"],
  ])("%s", (_case, type, status, kind, subtitle) => {
    expect(card(type, status, kind).subtitle).toBe(subtitle);
  });

  it("is translated", () => {
    setLanguage("es");
    expect(card("DIY Set Top Box", undefined, "infrared").subtitle).toBe("Decodificador · infrarrojos");
    expect(card("Plug", {}, "physical", false).subtitle).toBe("Activa su servicio en la nube en la app de SwitchBot");
  });

  it("marks an alert only where a readout is one", () => {
    expect(card("MeterPro(CO2)", { CO2: 1201 }).facts.alert).toBe(true);
    expect(card("MeterPro(CO2)", { CO2: 1200 }).facts.alert).toBe(false);
  });
});

describe("the card's controls and readouts", () => {
  it("gives a Bot in switch mode the power toggle as quick control and hides Press", () => {
    expect(card("Bot", { deviceMode: "switchMode", power: "on", battery: 87 })).toMatchObject({
      quick: "Power",
      controls: [],
      body: ["Battery: 87%"],
    });
    for (const status of [undefined, { deviceMode: "pressMode" }]) {
      expect(card("Bot", status)).toMatchObject({ quick: undefined, controls: ["Press"] });
    }
  });

  it("never takes an advanced toggle for the quick control", () => {
    expect(card("Air Purifier VOC", { power: "on" })).toMatchObject({ quick: "Power", controls: ["Mode", "Child lock"] });
    expect(card("Relay Switch 2PM", {})).toMatchObject({ quick: "Channel 1", controls: ["Channel 2", "Position"] });
  });

  it("shows every plain status field of an unknown type, less the power its toggle shows", () => {
    const status = { deviceId: "D1", deviceType: "Toaster", hubDeviceId: "H", power: "on", version: "1", battery: 80, onlineStatus: "online" };
    expect(card("Quantum Toaster", status)).toMatchObject({
      quick: "Power",
      controls: [],
      body: ["Battery: 80", "Online status: Online"],
    });
  });

  it("leaves out of the automatic readouts only fields that controls or readouts show", () => {
    // A type the catalog lacks gets the physical fallback: power toggle, automatic readouts.
    const { body } = card("Mystery Box", { power: "off", temperature: 20, mode: "eco", color: "1:2:3" });
    expect(body).toEqual(["Temperature: 20", "Mode: Eco", "Color: 1:2:3"]);
  });

  it("gives a device without cloud service nothing to control or read", () => {
    expect(card("Plug Mini (US)", { power: "on", voltage: 120 }, "physical", false)).toMatchObject({
      quick: undefined,
      controls: [],
      body: [],
      subtitle: "Turn on Cloud Services for it in the SwitchBot app",
    });
    // Absent counts as on.
    expect(card("Plug Mini (US)", { power: "on" }, "physical", undefined).quick).toBe("Power");
  });

  it("puts non-subtitle readouts in the body, advanced ones included", () => {
    expect(card("Plug Mini (US)", { power: "on", voltage: 120.4, electricCurrent: 830 }).facts.bodyReadouts).toEqual([
      { label: "Voltage", text: "120 V", alert: false, primary: false, advanced: true },
      { label: "Current", text: "830 mA", alert: false, primary: false, advanced: true },
    ]);
  });
});
