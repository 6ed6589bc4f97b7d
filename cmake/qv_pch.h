// Heavy headers shared by every target, compiled once and reused.
#pragma once
#ifdef __cplusplus
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtCore/QPointer>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif
