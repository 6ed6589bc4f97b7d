#pragma once

#include <QString>

// The authentication paths the tests script answers for.
inline const QString kLoginPath = QStringLiteral("/api/auth/login/flutter");
inline const QString kRegisterPath = QStringLiteral("/api/auth/register");
