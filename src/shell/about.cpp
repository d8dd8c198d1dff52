#include "shell/about.h"

#include "ui_about.h"

#include "shell/quicklinks.h"
#include "shell/windowplacement.h"

#include <QPointer>
#include <QStyle>

namespace {

TFrm_About* Frm_About = nullptr;

QString LinkHtml(const QUrl& url, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace

TFrm_About::TFrm_About(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_About>())
{
    m_ui->setupUi(this);
    // A fixed frame with a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    m_ui->Label3->setText(u"QQ: " + MakerContactNumber());
    // The version this build is, in the label's own form.
    m_ui->Lbl_Version->setText(QStringLiteral("Version:     ") + QStringLiteral(TRAMLEX_VERSION));
    // The credit line, in the interface's language: the offline dictionaries' licences
    // ask for their names.
    m_ui->Label7->setText(tr("Translations are made on this computer; online only with a service you choose.") + u'\n' +
                          tr("Offline dictionaries: CC-CEDICT (CC BY-SA 4.0), ECDICT (MIT).") + u'\n' +
                          tr("Thanks to everyone who reports a problem or an idea."));
    const QUrl mail = QuickLinkUrl(QuickLink::MailToMaker);
    const QUrl secondShop = QuickLinkUrl(QuickLink::SecondShop);
    const QUrl firstShop = QuickLinkUrl(QuickLink::MyShop);
    m_ui->Label8->setText(LinkHtml(mail, mail.path()));
    m_ui->Label9->setText(LinkHtml(secondShop, secondShop.toDisplayString()));
    m_ui->Label6->setText(LinkHtml(firstShop, firstShop.toDisplayString()));

    connect(m_ui->Label8, &QLabel::linkActivated, this, &TFrm_About::Label8Click);
    connect(m_ui->Label9, &QLabel::linkActivated, this, &TFrm_About::Label9Click);
    connect(m_ui->Label6, &QLabel::linkActivated, this, &TFrm_About::Label6Click);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TFrm_About::BitBtn1Click);
    FormCreate();
}

TFrm_About::~TFrm_About() = default;

void TFrm_About::FormCreate()
{
    // Centred on the whole primary screen; once more when the frame is known.
    adjustSize();
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
}

void TFrm_About::Label8Click()
{
    openLink(QuickLink::MailToMaker);
}

void TFrm_About::Label9Click()
{
    openLink(QuickLink::SecondShop);
}

void TFrm_About::Label6Click()
{
    openLink(QuickLink::MyShop);
}

void TFrm_About::BitBtn1Click()
{
    close();
}

void TFrm_About::openLink(QuickLink link)
{
    if (const QString failure = OpenQuickLink(link); !failure.isEmpty())
        Q_EMIT openFailed(failure);
}

TFrm_About* CurrentAboutDialog()
{
    return Frm_About;
}

void ShowAboutDialog(QWidget& owner, const std::function<void(const QString&)>& reportFailure)
{
    if (Frm_About) {
        Frm_About->raise();
        Frm_About->activateWindow();
        return;
    }
    // A child of the main window, so that closing it never counts as closing the program's
    // last window while the main window sits in the notification area. The pointer guards
    // against the window going away during the modal show.
    QPointer<TFrm_About> dialog = new TFrm_About(&owner);
    Frm_About = dialog;
    QObject::connect(dialog, &TFrm_About::openFailed, &owner, reportFailure);
    dialog->exec();
    Frm_About = nullptr;
    delete dialog.data();
}
