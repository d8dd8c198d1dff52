#pragma once

#include "shell/quicklinks.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrm_About;
}

// The About dialog: the product, its version, the maker's addresses as links, and a banner.
class TFrm_About final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrm_About)

public:
    explicit TFrm_About(QWidget* parent = nullptr);
    ~TFrm_About() override;

    Ui::TFrm_About& controls() { return *m_ui; }

    // Handlers
    void Label8Click();
    void Label9Click();
    void Label6Click();
    void BitBtn1Click();

Q_SIGNALS:
    // A link the desktop could not open, with the sentence that says so.
    void openFailed(const QString& sentence);

private:
    void FormCreate();
    void openLink(QuickLink link);

    std::unique_ptr<Ui::TFrm_About> m_ui;
};

// The dialog while it is open, else null.
TFrm_About* CurrentAboutDialog();

// Creates the About dialog, shows it modally over owner, and destroys it when it closes.
// A link the desktop cannot open is handed to reportFailure.
void ShowAboutDialog(QWidget& owner, const std::function<void(const QString&)>& reportFailure);
