import './calculator.css';

export { ChipGroup } from './ChipGroup';
export { DatePickerField } from './DatePickerField';
export { LocalToolFields } from './LocalToolFields';
export { NotePanel } from './NotePanel';
export { ResultCardView } from './ResultCardView';
export { ServerFields } from './ServerFields';
export { TextField } from './TextField';
export { ToolLayout, type ToolLayoutKind } from './ToolLayout';
