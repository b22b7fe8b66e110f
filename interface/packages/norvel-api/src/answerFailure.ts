const FAILURES: Readonly<Record<string, readonly [title: string, advice: string]>> = {
  ANSWER_VALIDATION_FAILED: ['回答没有通过来源核验', '引用的法条或案例对不上原文，重新发送会再检索一遍'],
  PROVIDER_ERROR: ['模型服务返回了错误', '多半是上游临时故障，稍等几秒重新发送即可'],
  RATE_LIMITED: ['模型服务当前请求太多', '等半分钟再重新发送，连续失败请稍后再试'],
  TIMEOUT: ['这一轮超时了', '问题太长或材料太多时容易超时，可以拆成几个小问题再发'],
  UNAVAILABLE: ['AI 服务暂时不可用', '服务正在维护或繁忙，请稍后重新发送'],
  AUDIO_LIMIT: ['语音附件超出限制', '录音时长或大小超过上限，剪短后再发'],
  CONTEXT_TOO_LONG: ['对话内容超出模型可处理的长度', '新开一个会话，或减少附件与引用的材料后再问'],
  RETRIEVAL_FAILED: ['检索法条与材料时出错', '多为临时故障，重新发送即可；反复出现请反馈'],
};

const DEFAULT_FAILURE = ['回答生成失败', '可以直接重新发送；连续失败请换个问法或稍后再试'] as const;

/** One line for a failed conversation run; an unknown code is shown after the default text. */
export function describeAnswerFailure(errorCode: string | null): string {
  const known = errorCode !== null && Object.hasOwn(FAILURES, errorCode) ? FAILURES[errorCode] : undefined;
  const [title, advice] = known ?? DEFAULT_FAILURE;
  const suffix = errorCode !== null && !known ? `（${errorCode}）` : '';
  return `${title}。${advice}${suffix}`;
}
