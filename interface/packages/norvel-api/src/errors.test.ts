import { describe, expect, it } from 'vitest';
import { ApiError, errorText } from './errors.ts';

function validation(items: unknown, message = '提交的内容有误') {
  return new ApiError({ status: 400, code: 'VALIDATION_FAILED', message, details: { code: 'VALIDATION_FAILED', details: items } });
}

describe('errorText', () => {
  it.each([
    ['labelled date and unlabelled required',
      validation([{ field: 'events.0.occurredAt', message: 'Invalid datetime' }, { field: 'x.y', message: 'Required' }]),
      '提交的内容有误：日期日期格式不对，有字段必填'],
    ['service items as written',
      validation([{ field: 'name', message: '「名称」不能为空' }, { field: 'pageSize', message: '「每页条数」须在 1 到 100 之间' }], '输入内容有误'),
      '输入内容有误：「名称」不能为空，「每页条数」须在 1 到 100 之间'],
    ['summary that is its only item, said once',
      validation([{ field: 'disability.grade', message: '「伤残等级」不能大于 10' }], '「伤残等级」不能大于 10'),
      '「伤残等级」不能大于 10'],
    ['summary beside further items',
      validation([{ field: 'a', message: '「甲」不能为空' }, { field: 'b', message: '「乙」不能为空' }], '「甲」不能为空'),
      '「甲」不能为空：「乙」不能为空'],
    ['amount greater than', validation([{ field: 'amount', message: 'Number must be greater than 0' }]), '提交的内容有误：金额太小'],
    ['too big', validation([{ field: 'title', message: 'String must contain at MOST 5 character(s)' }]), '提交的内容有误：标题太大'],
    ['invalid', validation([{ field: 'email', message: 'Invalid email' }]), '提交的内容有误：邮箱格式不对'],
    ['ISO any case beats required', validation([{ field: 'dueAt', message: 'required iso string' }]), '提交的内容有误：期限日期格式不对'],
    ['unclassified, no field', validation([{ message: 'nope' }]), '提交的内容有误：有字段不符合要求'],
    ['non-text message', validation([{ field: 'note', message: 5 }]), '提交的内容有误：备注不符合要求'],
    ['only non-object items', validation(['a', null, 3]), '提交的内容有误'],
    ['empty list', validation([]), '提交的内容有误'],
    ['no list', validation({ field: 'x' }), '提交的内容有误'],
    ['other ApiError', new ApiError({ status: 0, code: 'NETWORK_ERROR', message: '网络不可用' }), '网络不可用'],
    ['fetch failure any case', new TypeError('Failed To FETCH'), '网络连接失败，请检查网络后重试'],
    ['node refusal', new Error('connect ECONNREFUSED 127.0.0.1:8787'), '网络连接失败，请检查网络后重试'],
    ['chromium net error', new Error('net::ERR_CONNECTION_RESET'), '网络连接失败，请检查网络后重试'],
    ['english message', new Error('something broke'), '保存失败'],
    ['chinese message', new Error('本地案件不存在'), '本地案件不存在'],
    ['empty message', new Error(''), '保存失败'],
    ['host rejection text', '路径不是文件', '保存失败'],
    ['nothing', undefined, '保存失败'],
  ])('%s', (_name, error, expected) => {
    expect(errorText(error, '保存失败')).toBe(expected);
  });
});
