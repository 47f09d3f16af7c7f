import { describe, expect, it } from "vitest";
import {
  controlValueText,
  fixedText,
  hexToRgb,
  labelWidth,
  numericValue,
  readoutValueText,
  rgbToHex,
  roundToHundredths,
  textForm,
} from "./format";

describe("textForm", () => {
  it.each([
    [1, "1"],
    [20.5, "20.5"],
    [0.1 + 0.2, "0.30000000000000004"],
    [-0, "0"],
    [true, "true"],
    [false, "false"],
    ["ON", "ON"],
  ])("%j reads %j", (value, text) => {
    expect(textForm(value)).toBe(text);
  });
});

describe("fixedText rounds a written half away from zero", () => {
  it.each([
    [21.46, 1, "21.5"],
    [21.45, 1, "21.5"],
    [1.005, 2, "1.01"],
    [229.6, 0, "230"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [-21.45, 1, "-21.5"],
    [-0.04, 1, "0.0"],
    [20, 1, "20.0"],
    [0, 2, "0.00"],
    [1e-7, 1, "0.0"],
    [123456789.125, 2, "123456789.13"],
  ])("%j with %j digits reads %j", (value, digits, text) => {
    expect(fixedText(value, digits)).toBe(text);
  });
});

describe("roundToHundredths rounds halves up", () => {
  it.each([
    [20 + 0.5 + 0.5 + 0.5, 21.5],
    [0.1 + 0.2, 0.3],
    [1.005, 1.01],
    [-1.005, -1],
    [2.675, 2.68],
    [7, 7],
  ])("%j gives %j", (value, rounded) => {
    expect(roundToHundredths(value)).toBe(rounded);
  });
});

describe("units", () => {
  it.each([
    ["55", "%", "55%", "55%"],
    ["20.5", "°C", "20.5 °C", "20.5°C"],
    ["2700", "K", "2700 K", "2700 K"],
    ["850", "ppm", "850 ppm", "850 ppm"],
    ["3", undefined, "3", "3"],
  ])("%s with %j: control %j, readout %j", (text, unit, control, readout) => {
    expect(controlValueText(text, unit)).toBe(control);
    expect(readoutValueText(text, unit)).toBe(readout);
  });
});

describe("numericValue", () => {
  it.each<[unknown, number | undefined]>([
    [40, 40],
    [" 12.5 ", 12.5],
    ["-3", -3],
    [".5", 0.5],
    ["", 0],
    ["  ", 0],
    [true, 1],
    [false, 0],
    [null, 0],
    [undefined, undefined],
    ["0x10", undefined],
    ["1e3", undefined],
    ["Infinity", undefined],
    ["12 px", undefined],
    [{}, undefined],
  ])("%j stands for %j", (value, number) => {
    expect(numericValue(value)).toBe(number);
  });
});

describe("labelWidth counts CJK characters twice", () => {
  it.each([
    ["Standard", 8],
    ["Ultra quiet", 11],
    ["おまかせ", 8],
    ["強", 2],
    ["Ab強", 4],
    ["⺀", 2],
    ["⹿", 1],
  ])("%j is %j wide", (label, width) => {
    expect(labelWidth(label)).toBe(width);
  });
});

describe("colours", () => {
  it.each<[unknown, string]>([
    ["255:59:48", "#ff3b30"],
    ["300:-5:0", "#ff0000"],
    // Each channel is a whole number before it is written.
    ["12.5:0.4:254.6", "#0d00ff"],
    [" 10 : 20 :30", "#0a141e"],
    ["::", "#000000"],
    ["", "#ffffff"],
    [undefined, "#ffffff"],
    ["255:255", "#ffffff"],
    ["1:2:3:4", "#ffffff"],
    ["red:0:0", "#ffffff"],
    [16777215, "#ffffff"],
    [{ r: 1 }, "#ffffff"],
  ])("rgbToHex(%j) is %s", (value, hex) => {
    expect(rgbToHex(value)).toBe(hex);
  });

  it.each([
    ["#ff3b30", "255:59:48"],
    ["FFD6A0", "255:214:160"],
    ["#00000", "255:255:255"],
    ["#gg0000", "255:255:255"],
    ["", "255:255:255"],
  ])("hexToRgb(%j) is %s", (hex, rgb) => {
    expect(hexToRgb(hex)).toBe(rgb);
  });
});
