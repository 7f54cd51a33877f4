#pragma once
// The platform layer's logging category, zeb.platform (see core/log.h for the rule).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
