import { ApiError } from '@tavio/norvel-api';

/** Sign-in succeeded but the account belongs to no tenant to work in. */
export function noTenantAtSignIn(): ApiError {
  return new ApiError({ status: 0, code: 'NO_TENANT', message: '当前账号还没有加入任何团队或律所' });
}
