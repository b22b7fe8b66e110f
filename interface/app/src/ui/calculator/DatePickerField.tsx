import { ActionIcon, Button, Popover, TextInput } from '@mantine/core';
import { IconCalendar, IconChevronLeft, IconChevronRight, IconChevronsLeft, IconChevronsRight } from '@tabler/icons-react';
import { formatDate, sameDate, todayLocal } from '@tavio/legal-calc';
import { useState } from 'react';
import { chineseDateText, monthGrid, readIsoDate, shiftMonth, WEEK_DAY_NAMES } from './monthGrid';

export interface DatePickerFieldProps {
  label: string;
  /** "YYYY-MM-DD", or empty. */
  value: string;
  onChange: (value: string) => void;
}

/** A date chosen from a calendar (no typed input); the value is "YYYY-MM-DD". */
export function DatePickerField({ label, value, onChange }: DatePickerFieldProps) {
  const chosen = readIsoDate(value);
  const [opened, setOpened] = useState(false);
  const today = todayLocal();
  const start = chosen ?? today;
  const [shown, setShown] = useState({ year: start.y, month: start.m });

  const open = () => {
    const at = readIsoDate(value) ?? todayLocal();
    setShown({ year: at.y, month: at.m });
    setOpened(true);
  };
  const move = (step: number) => setShown((current) => shiftMonth(current.year, current.month, step));

  return (
    <Popover opened={opened} onChange={setOpened} position="bottom-start" shadow="md" trapFocus>
      <Popover.Target>
        <TextInput
          className="calc-field"
          label={label}
          readOnly
          value={chosen ? chineseDateText(chosen) : ''}
          placeholder="选择日期"
          onClick={open}
          onKeyDown={(event) => {
            if (event.key === 'Enter' || event.key === ' ' || event.key === 'ArrowDown') {
              event.preventDefault();
              open();
            }
          }}
          rightSection={<IconCalendar size={16} stroke={1.6} aria-hidden />}
        />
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
}
