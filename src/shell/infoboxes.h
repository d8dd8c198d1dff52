#pragma once

#include <QString>

class QWidget;

// The help and advertising boxes. Their language follows the caption of the language
// button: exactly "Language" means the English interface, anything else the Chinese one.
bool IsEnglishByLanguageButton(const QString& languageButtonCaption);

QString HelpText(bool english);
QString AdvertisingTitle(bool english);
QString AdvertisingText(bool english);

void ShowHelpBox(QWidget* owner, const QString& languageButtonCaption);
void ShowAdvertisingBox(QWidget* owner, const QString& languageButtonCaption);
