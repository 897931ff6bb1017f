#pragma once

#include <QString>

#include <optional>

class QProcessEnvironment;

namespace dorvanik {

// Where the client finds the dictionary service and the product site, and the code it sends.
struct ServiceSettings
{
    QString serviceBase; // lower-case scheme://host[:port], no trailing "/"
    QString siteBase;
    QString clientCode; // four decimal digits
};

QString defaultServiceBase();
QString defaultClientCode();

// A base address in its canonical form, or nothing when the text is not an http(s) origin.
std::optional<QString> canonicalBase(const QString& text);

// The settings, with DORVANIK_SERVICE_BASE and DORVANIK_SITE_BASE overriding the defaults.
// An override that is not a plain http(s) origin is ignored; its warning lands in `warnings`.
ServiceSettings serviceSettings(const QProcessEnvironment& environment, QStringList* warnings = nullptr);

} // namespace dorvanik
