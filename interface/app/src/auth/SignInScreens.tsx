import { useState } from 'react';
import { ForgotScreen } from './ForgotScreen';
import { LoginScreen } from './LoginScreen';
import { RegisterScreen } from './RegisterScreen';

type Screen = 'login' | 'register' | 'forgot';

/** The screens shown while nobody is signed in; the login screen hands its e-mail to the reset screen. */
export function SignInScreens() {
  const [screen, setScreen] = useState<Screen>('login');
  const [loginEmail, setLoginEmail] = useState('');
  switch (screen) {
    case 'register':
      return <RegisterScreen onLogin={() => setScreen('login')} />;
    case 'forgot':
      return <ForgotScreen initialEmail={loginEmail} onLogin={() => setScreen('login')} />;
    case 'login':
      return (
        <LoginScreen
          email={loginEmail}
          onEmailChange={setLoginEmail}
          onRegister={() => setScreen('register')}
          onForgot={() => setScreen('forgot')}
        />
      );
  }
}
