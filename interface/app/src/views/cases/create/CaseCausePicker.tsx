import { Combobox, InputBase, Text, useCombobox } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useRef, useState } from 'react';
import { useServices } from '../../../session/services';
import { hasCauseDictionary } from '../../../frame/cases/codes';
import { text } from '../../../frame/cases/snapshot';

export interface CauseChoice {
  code: string;
  name: string;
}

export interface CaseCausePickerProps {
  caseType: string;
  value: CauseChoice | null;
  onChange: (cause: CauseChoice | null) => void;
  label?: string;
  /** The caller's hint, joined after "已选：" + name. */
  hint?: string;
  disabled?: boolean;
}

function ancestorsText(entry: JsonRecord): string {
  const ancestors = Array.isArray(entry.ancestors) ? (entry.ancestors as JsonRecord[]) : [];
  const names = ancestors.map((a) => (typeof a === 'string' ? a : text(a.name))).filter(Boolean);
  return names.length > 0 ? ` · ${names.join(' / ')}` : '';
}

const searchDelayMs = 300;

/** A free-text box that searches the case-cause dictionary of one case type. */
export function CaseCausePicker({ caseType, value, onChange, label = '案由（可选）', hint, disabled }: CaseCausePickerProps) {
  const { api } = useServices();
  const combobox = useCombobox();
  const [input, setInput] = useState(value?.name ?? '');
  const [options, setOptions] = useState<JsonRecord[]>([]);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  // A cause set from outside (recognition, prefill) shows its name.
  useEffect(() => {
    if (value) setInput(value.name);
  }, [value]);

  const keyword = input.trim();
  useEffect(() => {
    if (!keyword || keyword === value?.name) {
      latest.current += 1;
      setSearching(false);
      return undefined;
    }
    if (!hasCauseDictionary(caseType)) {
      setOptions([]);
      return undefined;
    }
    const number = ++latest.current;
    setSearching(true);
    const timer = setTimeout(() => {
      api.main
        .caseCauses<JsonRecord[]>(caseType, keyword)
        .then((entries) => {
          if (number !== latest.current) return;
          setOptions(Array.isArray(entries) ? entries : []);
          setError(null);
        })
        .catch((err: unknown) => {
          if (number !== latest.current) return;
          setOptions([]);
          setError(errorText(err, '案由搜索失败'));
        })
        .finally(() => {
          if (number === latest.current) setSearching(false);
        });
    }, searchDelayMs);
    return () => clearTimeout(timer);
  }, [api, caseType, keyword, value?.name]);

  const emptyLine = searching ? '搜索中…' : keyword ? '没有匹配的案由' : '输入关键字开始搜索';
  const description = [value ? `已选：${value.name}` : '', hint ?? ''].filter(Boolean).join(' · ');

  return (
    <Combobox
      store={combobox}
      onOptionSubmit={(code) => {
        const entry = options.find((o) => text(o.code) === code);
        if (entry) {
          onChange({ code, name: text(entry.name) });
          setInput(text(entry.name));
        }
        combobox.closeDropdown();
      }}
    >
      <Combobox.Target>
        <InputBase
          label={label}
          placeholder="输入关键字搜索案由，如：买卖合同"
          value={input}
          disabled={disabled}
          description={description || undefined}
          error={error ?? undefined}
          onFocus={() => combobox.openDropdown()}
          onClick={() => combobox.openDropdown()}
          onBlur={() => combobox.closeDropdown()}
          onChange={(event) => {
            const next = event.currentTarget.value;
            setInput(next);
            if (value && next !== value.name) onChange(null);
            combobox.openDropdown();
          }}
        />
      </Combobox.Target>
      <Combobox.Dropdown>
        <Combobox.Options mah={260} style={{ overflowY: 'auto' }}>
          {options.length === 0 ? (
            <Combobox.Empty>{emptyLine}</Combobox.Empty>
          ) : (
            options.map((entry) => (
              <Combobox.Option key={text(entry.code)} value={text(entry.code)}>
                <Text size="sm" span>
                  {text(entry.name)}
                </Text>
                <Text size="xs" c="dimmed" span>
                  {ancestorsText(entry)}
                </Text>
              </Combobox.Option>
            ))
          )}
        </Combobox.Options>
      </Combobox.Dropdown>
    </Combobox>
  );
}
