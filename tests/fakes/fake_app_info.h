/*
 * Stands in as the process-wide AppInfo while it lives and answers from public fields, so a test
 * changes an answer by assigning to one.
 */
#pragma once

#include "platform/app_info.h"

// Package information for tests; error set: the platform cannot tell.
class FakeAppInfo : public AppInfo
{
public:
    FakeAppInfo() { AppInfo::setInstance(this); }
    ~FakeAppInfo() override { AppInfo::setInstance(nullptr); }

    std::optional<AppPackageInfo> packageInfo(QString *error = nullptr) const override
    {
        // The parameter hides the field of the same name; this-> picks the field the test filled.
        if (!this->error.isEmpty()) {
            if (error)
                *error = this->error;
            return std::nullopt;
        }
        return info;
    }
    QString osVersion() const override { return os; }

    AppPackageInfo info{QStringLiteral("Sumavel"), QStringLiteral("2.3.0"), QStringLiteral("41"),
                        QStringLiteral("test.sumavel.app")};
    QString os = QStringLiteral("17.4.1");
    QString error;
};
