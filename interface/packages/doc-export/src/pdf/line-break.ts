// Breaks a text into lines that fit a width, character by character, so
// Chinese text can break anywhere while Latin words move whole to the next line.

/** Advance width of one character at size 1. */
export type CharWidth = (char: string) => number;

const LATIN_OR_DIGIT = /^[\p{Script=Latin}0-9]$/u;

/**
 * `width` is the width of every line but the first, which may be narrower
 * (`firstWidth`, e.g. after a list marker or a first-line indent).
 */
export function breakLines(
  text: string,
  size: number,
  width: number,
  charWidth: CharWidth,
  firstWidth: number = width,
): string[] {
  const chars = Array.from(text);
  const lines: string[] = [];
  let line: string[] = [];
  let lineWidth = 0;
  const maxWidth = () => (lines.length === 0 ? firstWidth : width);
  const endLine = (kept: readonly string[]) => {
    lines.push(kept.join(''));
    line = [];
    lineWidth = 0;
  };

  for (let k = 0; k < chars.length; k++) {
    const char = chars[k]!;
    if (char === '\n') {
      endLine(line);
      continue;
    }
    const advance = charWidth(char) * size;
    // A line always takes at least one character, however narrow the space.
    if (line.length > 0 && lineWidth + advance > maxWidth()) {
      if (char === ' ') {
        // A space that no longer fits is the break itself; it would only indent the next line.
        endLine(line);
        continue;
      }
      const space = LATIN_OR_DIGIT.test(char) ? line.lastIndexOf(' ') : -1;
      if (space > 0) {
        // The unfinished word moves to the next line, where its characters are
        // laid out again (it may itself be wider than a line); the space is dropped.
        k -= line.length - space;
        endLine(line.slice(0, space));
        continue;
      }
      endLine(line);
    }
    line.push(char);
    lineWidth += advance;
  }
  lines.push(line.join(''));
  return lines;
}
