// The custom-button scan's box in the main and settings views. Not built yet:
// no box is shown.
export function scanBox(_inSettings: boolean): HTMLElement | undefined {
  return undefined;
}
