// @vitest-environment happy-dom
import { MantineProvider } from '@mantine/core';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { ChipGroup } from './ChipGroup';
import { DatePickerField } from './DatePickerField';
import { monthGrid, shiftMonth } from './monthGrid';

afterEach(cleanup);

function Chips({ initial }: { initial: string | null }) {
  const [chosen, setChosen] = useState(initial);
  return <ChipGroup label="程序类型" options={['普通程序', '简易程序', '调解/撤诉']} chosen={chosen} onChoose={setChosen} />;
}

const chip = (name: string) => screen.getByRole('radio', { name });
const tabStops = () => screen.getAllByRole('radio').filter((element) => element.tabIndex === 0).map((element) => element.textContent);

describe('preset chips', () => {
  it('move the choice and the focus with the arrows, wrapping around, with one Tab stop', () => {
    render(<Chips initial="普通程序" />);
    expect(tabStops()).toEqual(['普通程序']);
    const steps: [string, string][] = [
      ['ArrowLeft', '调解/撤诉'],
      ['ArrowDown', '普通程序'],
      ['ArrowRight', '简易程序'],
      ['ArrowUp', '普通程序'],
    ];
    for (const [key, expected] of steps) {
      fireEvent.keyDown(document.activeElement === document.body ? chip('普通程序') : document.activeElement!, { key });
      expect(chip(expected).getAttribute('aria-checked')).toBe('true');
      expect(document.activeElement).toBe(chip(expected));
      expect(tabStops()).toEqual([expected]);
    }
  });

  it('leave the first chip reachable when none is chosen', () => {
    render(<Chips initial={null} />);
    expect(screen.getAllByRole('radio').map((element) => element.getAttribute('aria-checked'))).toEqual(['false', 'false', 'false']);
    expect(tabStops()).toEqual(['普通程序']);
  });
});

describe('calendar', () => {
  it.each<[number, number, number, number]>([
    // year, month, empty cells before the 1st (Monday first), weeks
    [2026, 2, 6, 5], // 1 February 2026 is a Sunday
    [2021, 2, 0, 4], // 1 February 2021 is a Monday and February has exactly four weeks
    [2026, 8, 5, 6],
  ])('%d-%d starts after %d blank cells over %d weeks', (year, month, blanks, weeks) => {
    const grid = monthGrid(year, month);
    expect(grid).toHaveLength(weeks);
    expect(grid[0]!.findIndex((cell) => cell !== null)).toBe(blanks);
    expect(grid.flat().filter((cell) => cell !== null)).toHaveLength(new Date(year, month, 0).getDate());
  });

  it('steps months and years across the year boundary', () => {
    expect(shiftMonth(2026, 1, -1)).toEqual({ year: 2025, month: 12 });
    expect(shiftMonth(2026, 12, 1)).toEqual({ year: 2027, month: 1 });
    expect(shiftMonth(2026, 3, -12)).toEqual({ year: 2025, month: 3 });
  });

  it('takes a typed date or a day picked from the calendar', async () => {
    const user = userEvent.setup();
    function Picker() {
      const [value, setValue] = useState('2026-01-31');
      return (
        <>
          <DatePickerField label="履行日" value={value} onChange={setValue} />
          <output>{value}</output>
        </>
      );
    }
    render(
      <MantineProvider env="test">
        <Picker />
      </MantineProvider>,
    );
    const input = screen.getByLabelText('履行日') as HTMLInputElement;
    expect(input.value).toBe('2026-01-31');
    expect(screen.getByText('周六')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '从日历选择履行日' }));
    await user.click(await screen.findByRole('button', { name: '下个月' }));
    expect(screen.getByText('2026年2月')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '2026年2月28日' }));
    expect(screen.getByRole('status', { hidden: true }).textContent).toBe('2026-02-28');
    expect(input.value).toBe('2026-02-28');

    for (const [typed, reading] of [
      ['2019年3月5日', '2019-03-05 周二'],
      ['20190305', '2019-03-05 周二'],
      ['2019.3.5', '2019-03-05 周二'],
      ['2019-2-30', '无法识别为日期，可写 2025-9-18、2025年9月18日、20250918 或 今天'],
    ]) {
      fireEvent.change(input, { target: { value: typed } });
      expect(screen.getByRole('status', { hidden: true }).textContent).toBe(typed);
      expect(screen.getByText(reading!)).toBeTruthy();
    }
    // The calendar opens on the month of the typed date.
    fireEvent.change(input, { target: { value: '2019年3月5日' } });
    await user.click(screen.getByRole('button', { name: '从日历选择履行日' }));
    expect(await screen.findByText('2019年3月')).toBeTruthy();
  });
});
