import { ActionIcon, Button, Popover } from '@mantine/core';
import { IconCalendar, IconChevronLeft, IconChevronRight, IconChevronsLeft, IconChevronsRight } from '@tabler/icons-react';
import { formatDate, parseDateInput, readField, sameDate, todayLocal } from '@tavio/legal-calc';
import { useState } from 'react';
import { chineseDateText, monthGrid, shiftMonth, WEEK_DAY_NAMES } from './monthGrid';
import { TextField } from './TextField';

export interface DatePickerFieldProps {
  label: string;
  /** The text as typed, or "YYYY-MM-DD" after a pick from the calendar. */
  value: string;
  onChange: (value: string) => void;
}

/**
 * A date typed the way lawyers write them ("2019-3-5", "2019年3月5日", "20190305", "今天"),
 * or picked from the calendar behind the button at the field's end. Under the field: the
 * date as read with its weekday, or why the text is not a date.
 */
export function DatePickerField({ label, value, onChange }: DatePickerFieldProps) {
  const today = todayLocal();
  const chosen = parseDateInput(value, today);
  const [opened, setOpened] = useState(false);
  const start = chosen ?? today;
  const [shown, setShown] = useState({ year: start.y, month: start.m });

  const open = () => {
    const at = chosen ?? today;
    setShown({ year: at.y, month: at.m });
    setOpened(true);
  };
  const move = (step: number) => setShown((current) => shiftMonth(current.year, current.month, step));

  const calendar = (
    <Popover opened={opened} onChange={setOpened} position="bottom-end" shadow="md" trapFocus>
      <Popover.Target>
        <ActionIcon variant="subtle" color="gray" aria-label={`从日历选择${label}`} onClick={() => (opened ? setOpened(false) : open())}>
          <IconCalendar size={16} stroke={1.6} />
        </ActionIcon>
      </Popover.Target>
      <Popover.Dropdown className="calc-calendar">
        <div className="calc-calendar-head">
          <ActionIcon variant="subtle" color="gray" aria-label="上一年" onClick={() => move(-12)}>
            <IconChevronsLeft size={16} />
          </ActionIcon>
          <ActionIcon variant="subtle" color="gray" aria-label="上个月" onClick={() => move(-1)}>
            <IconChevronLeft size={16} />
          </ActionIcon>
          <span className="calc-calendar-title" aria-live="polite">
            {shown.year}年{shown.month}月
          </span>
          <ActionIcon variant="subtle" color="gray" aria-label="下个月" onClick={() => move(1)}>
            <IconChevronRight size={16} />
          </ActionIcon>
          <ActionIcon variant="subtle" color="gray" aria-label="下一年" onClick={() => move(12)}>
            <IconChevronsRight size={16} />
          </ActionIcon>
        </div>
        <table className="calc-calendar-grid" role="grid" aria-label={`${shown.year}年${shown.month}月`}>
          <thead>
            <tr>
              {WEEK_DAY_NAMES.map((name) => (
                <th key={name} scope="col">
                  {name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {monthGrid(shown.year, shown.month).map((week, row) => (
              <tr key={row}>
                {week.map((day, column) => (
                  <td key={column}>
                    {day && (
                      <button
                        type="button"
                        className="calc-calendar-day"
                        aria-label={chineseDateText(day)}
                        aria-pressed={chosen !== null && sameDate(chosen, day)}
                        data-today={sameDate(today, day) || undefined}
                        onClick={() => {
                          onChange(formatDate(day));
                          setOpened(false);
                        }}
                      >
                        {day.d}
                      </button>
                    )}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
        <Button variant="subtle" size="xs" fullWidth onClick={() => setShown({ year: today.y, month: today.m })}>
          回到今天
        </Button>
      </Popover.Dropdown>
    </Popover>
  );
  return (
    <TextField
      label={label}
      value={value}
      onChange={onChange}
      placeholder="2025-9-18 或 2025年9月18日"
      reading={readField('date', value, today)}
      action={calendar}
    />
  );
}
