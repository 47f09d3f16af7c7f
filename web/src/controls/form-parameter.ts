// The parameter of a form's command, built from the form's template and the
// values of its fields. No page, no state.
import type { CatalogValue, FormParam } from "../../catalog/types";
import type { CommandBody } from "../backends/backend";
import { textForm } from "../format";

/** The form's values by field id. */
export type FormValues = Readonly<Record<string, CatalogValue>>;

const placeholders = /\{(\w+)\}/g;
const wholePlaceholder = /^\{(\w+)\}$/;

function valueOf(values: FormValues, id: string): CatalogValue | undefined {
  return Object.hasOwn(values, id) ? values[id] : undefined;
}

// Every "{id}" replaced by the text form of that field's value, or by nothing.
function fillText(template: string, values: FormValues): string {
  return template.replace(placeholders, (_whole, id: string) => {
    const value = valueOf(values, id);
    return value === undefined ? "" : textForm(value);
  });
}

function buildRecord(template: Readonly<Record<string, unknown>>, values: FormValues, hidden: ReadonlySet<string>) {
  const entries: [string, unknown][] = [];
  for (const [name, member] of Object.entries(template)) {
    if (typeof member === "string") {
      const whole = wholePlaceholder.exec(member);
      if (whole === null) {
        entries.push([name, fillText(member, values)]);
      } else {
        // A lone placeholder keeps the value's type; a hidden or unknown field gives no member.
        const value = valueOf(values, whole[1]!);
        if (value !== undefined && !hidden.has(whole[1]!)) entries.push([name, value]);
      }
    } else if (typeof member === "object" && member !== null) {
      entries.push([name, buildRecord(member as Record<string, unknown>, values, hidden)]);
    } else {
      entries.push([name, member]);
    }
  }
  // fromEntries defines own members, so no name of the template can reach a prototype.
  return Object.fromEntries(entries) as Record<string, unknown>;
}

/**
 * The command's parameter: a text template with its placeholders filled (hidden
 * fields too), or a record template built member by member with the hidden
 * fields left out at every depth; none without a template.
 */
export function formParameter(
  param: FormParam | undefined,
  values: FormValues,
  hiddenIds: readonly string[],
): CommandBody["parameter"] | undefined {
  if (param === undefined) return undefined;
  if (typeof param === "string") return fillText(param, values);
  return buildRecord(param, values, new Set(hiddenIds));
}
