import { describe, expect, it } from 'vitest';
import { recogniseCaseText, type RecognisedCase } from './recogniseCaseText';

const now = new Date(2026, 11, 15, 10, 0);

describe('recogniseCaseText', () => {
  it.each<[string, Partial<RecognisedCase>]>([
    [
      '恒远建设被诉，建设工程合同纠纷，9 月 10 日收到北京市朝阳区人民法院开庭传票',
      { cause: '建设工程合同纠纷', caseType: 'civil', role: 'defendant', court: '北京市朝阳区人民法院', defendant: '恒远建设', title: '恒远建设被诉 · 建设工程合同纠纷' },
    ],
    ['我方是原告，张三诉李四民间借贷纠纷', { role: 'plaintiff', plaintiff: '张三', defendant: '李四', title: '张三诉李四 · 民间借贷纠纷' }],
    ['（2025）京0105刑初88号', { caseNo: '(2025)京0105刑初88号', caseType: 'criminal', cause: null, title: '(2025)京0105刑初88号' }],
    ['( 2024 ) 京0105 民初 12345 号 买卖合同纠纷', { caseNo: '(2024)京0105民初12345号', caseType: 'civil', title: '买卖合同纠纷 · 12月15日' }],
    ['王五涉嫌诈骗罪，已被刑事拘留', { caseType: 'criminal', cause: '诈骗罪', defendant: '王五', role: 'defendant', title: '王五 · 诈骗罪' }],
    ['我方代理某某科技有限公司，与张三之间的买卖合同纠纷', { role: null, title: '某某科技有限公司与张三 · 买卖合同纠纷' }],
    ['李四被张三起诉', { plaintiff: '张三', defendant: '李四', role: null, title: '张三诉李四' }],
    ['我方起诉赵六，追讨欠款', { role: 'plaintiff', plaintiff: null, defendant: '赵六', title: '诉赵六' }],
    ['昨天接到上海市浦东新区人民法院的应诉通知', { court: '上海市浦东新区人民法院', role: 'defendant' }],
    ['   ', { title: null, role: null, court: null, caseNo: null }],
  ])('%s', (input, expected) => {
    expect(recogniseCaseText(input, now)).toMatchObject(expected);
  });
});
