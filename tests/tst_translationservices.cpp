// The translation services dialog and the choice it stores, with a real keyring (private
// session bus) and fake online engines on 127.0.0.1: nothing goes online before a choice,
// and a choice takes effect for the next translation.
#include "fakehttpserver.h"
#include "fakeonlineengines.h"
#include "modaldriver.h"
#include "testenv.h"
#include "testwindow.h"

#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"
#include "settings/settingsfile.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "shell/translationservices.h"
#include "translation/onlineenginechoice.h"
#include "translation/translationsession.h"
#include "ui_mainwindow.h"
#include "ui_translationservices.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowChinese = 2;
constexpr int kRowEnglish = 10;
constexpr int kRowGerman = 14;

const QByteArray kLanguages = "[{\"code\":\"en\",\"name\":\"English\",\"targets\":[\"en\",\"zh\"]},"
                              "{\"code\":\"zh\",\"name\":\"Chinese\",\"targets\":[\"en\",\"zh\"]},"
                              "{\"code\":\"de\",\"name\":\"German\",\"targets\":[\"en\"]}]";

QByteArray translated(const QString& text)
{
    QJsonObject reply;
    reply.insert(QLatin1String("translatedText"), text);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A LibreTranslate-compatible server: its languages, no length limit, then the replies.
void serveLibreTranslate(FakeHttpServer& server, const QList<FakeHttpServer::Reply>& replies)
{
    server.enqueue(FakeHttpServer::json(kLanguages));
    server.enqueue(FakeHttpServer::json("{\"charLimit\":-1}"));
    for (const FakeHttpServer::Reply& reply : replies)
        server.enqueue(reply);
}

// A sentence from the source row into English.
void translateSentence(TFrm_Main& window, int sourceRow, const QString& text)
{
    Ui::TFrm_Main& ui = window.controls();
    ui.CB_Source->setCurrentIndex(sourceRow + kFirstSourceLanguage);
    ui.CB_Des->setCurrentIndex(kRowEnglish);
    ui.mm_Source->setPlainText(text);
    ui.btn_Translate->click();
}

// German into English: a sentence no installed engine translates (the German dictionary
// takes single words only), so the window offers to set up an online engine.
void translateGermanSentence(TFrm_Main& window, const QString& text)
{
    translateSentence(window, kRowGerman, text);
}

// Chinese into English: a sentence, which an online engine, once chosen, translates
// (without one it gets a word-by-word gloss).
void translateChineseSentence(TFrm_Main& window, const QString& text)
{
    translateSentence(window, kRowChinese, text);
}

void withServicesDialog(TFrm_Main& window, const std::function<void(TranslationServicesDialog&)>& action)
{
    DriveModal<TranslationServicesDialog>([&window] { window.controls().btn_services->click(); }, action);
}

// Presses Test and waits for its answer; the answer's text.
QString runTest(TranslationServicesDialog& dialog)
{
    QSignalSpy finished(&dialog, &TranslationServicesDialog::testFinished);
    QTest::mouseClick(dialog.controls().btn_Test, Qt::LeftButton);
    if (finished.isEmpty() && !finished.wait(20000))
        return u"<no answer>"_s;
    return dialog.controls().lbl_TestResult->text();
}

} // namespace

class TestTranslationServices : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<TFrm_Main> m_window;

private Q_SLOTS:
    void init()
    {
        MessageBoxes::setCapturing(true);
        QFile::remove(SettingsFilePath());
    }
    void cleanup()
    {
        m_window.reset();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    // Each engine's values go to their own lines, the secret into the keyring, and every
    // other line of the file stays as it was.
    void choiceStoredWithEveryOtherLineKept_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("expectedLine");
        QTest::newRow("LibreTranslate") << u"libretranslate"_s << u"https://lt.example.org"_s << QString()
                                        << u"lt-Secret-1"_s << QString()
                                        << QByteArray("UpstreamUrl=https://lt.example.org");
        QTest::newRow("MyMemory") << u"mymemory"_s << QString() << u"me@example.org"_s << QString() << QString()
                                  << QByteArray("MyMemoryEmail=me@example.org");
        QTest::newRow("DeepL") << u"deepl"_s << QString() << QString() << u"dl-Secret-2:fx"_s << QString()
                               << QByteArray("DeepLApiKey=keyring:tramlex/deepl-api-key");
        QTest::newRow("Baidu") << u"baidu"_s << QString() << u"20240001"_s << u"bd-Secret-3"_s << QString()
                               << QByteArray("BaiduAppId=20240001");
        QTest::newRow("model server") << u"modelserver"_s << u"https://api.deepseek.com"_s << QString()
                                      << u"sk-Secret-4"_s << u"deepseek-chat"_s
                                      << QByteArray("ModelServerModel=deepseek-chat");
        QTest::newRow("model server without a key")
            << u"modelserver"_s << u"http://127.0.0.1:11434/v1"_s << QString() << QString() << u"qwen2.5:7b"_s
            << QByteArray("ModelServerUrl=http://127.0.0.1:11434/v1");
    }
    void choiceStoredWithEveryOtherLineKept()
    {
        QFETCH(QString, engine);
        QFETCH(QString, address);
        QFETCH(QString, account);
        QFETCH(QString, secret);
        QFETCH(QString, model);
        QFETCH(QByteArray, expectedLine);
        const QByteArray before = "; mine\r\n[ProxyInfo]\r\nIsProxy=0\r\n[Services]\r\nRequestTimeoutMs=9000\r\n";
        WriteSettingsFile(before);
        const OnlineEngineChoice choice{engine, address, {}, account, secret, model};
        WriteOnlineEngine(SettingsFilePath(), choice);

        const QByteArray after = ReadBytes(SettingsFilePath());
        QVERIFY2(after.startsWith(before), after.constData());
        QVERIFY2(after.contains(QByteArray("OnlineEngine=" + engine.toUtf8() + "\r\n")), after.constData());
        QVERIFY2(after.contains(QByteArray(expectedLine + "\r\n")), after.constData());
        if (!secret.isEmpty())
            QVERIFY2(!after.contains(secret.toUtf8()), after.constData());
        const IniFile ini = IniFile::load(SettingsFilePath());
        OnlineEngineChoice back = ReadOnlineEngine(ini).choice;
        back.secret = SecretOf(back, ini);
        QCOMPARE(back, choice);

        // Offline only: nothing is chosen any more, and the engine's values stay for later.
        WriteOnlineEngine(SettingsFilePath(), OnlineEngineChoice{});
        const IniFile offline = IniFile::load(SettingsFilePath());
        QVERIFY(!ReadOnlineEngine(offline).choice.isOnline());
        QVERIFY(ReadBytes(SettingsFilePath()).contains(expectedLine));
    }

    // Every engine of the table has its button and its page, and the page an edit for each
    // value the engine's row asks for (a secret's hidden as it is typed), and no other.
    void everyEngineHasItsPage()
    {
        using Need = OnlineEngineType::Need;
        StartMainWindow(m_window);
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            QSet<QString> shown;
            for (QRadioButton* button : ui.gb_Engine->findChildren<QRadioButton*>()) {
                button->click();
                const QString engine = dialog.enteredChoice().engine;
                const QString row = engine.isEmpty() ? u"offline"_s : engine;
                QVERIFY2(!shown.contains(row), qPrintable(row));
                shown.insert(row);
                const QList<QLineEdit*> edits = ui.stk_Fields->currentWidget()->findChildren<QLineEdit*>();
                const auto hidden = std::count_if(edits.begin(), edits.end(), [](const QLineEdit* edit) {
                    return edit->echoMode() == QLineEdit::Password;
                });
                const OnlineEngineType* type = OnlineEngineTypeNamed(engine);
                if (!type) {
                    QVERIFY2(engine.isEmpty(), qPrintable(engine));
                    QVERIFY(edits.isEmpty());
                    continue;
                }
                // (An editable box holds an edit of its own.)
                const qsizetype values = int(type->namedByAddress()) + int(type->account != Need::None) +
                                         int(type->model != Need::None) + int(type->secret != Need::None);
                QCOMPARE(edits.size(), values);
                QCOMPARE(hidden, type->secret != Need::None ? 1 : 0);
            }
            QCOMPARE(shown.size(), qsizetype(OnlineEngineTypes().size() + 1));
            ui.btn_cancel->click();
        });
    }

    // A new user: nothing reaches the server before it is chosen; then Test, OK, and the
    // next sentence is translated there, without a restart.
    void setUpFromTheWindow()
    {
        FakeHttpServer server;
        // The test asks the server's languages as the service does later.
        serveLibreTranslate(server, {FakeHttpServer::json(translated(u"你好"_s))});
        serveLibreTranslate(server, {FakeHttpServer::json(translated(u"My mouse is broken."_s))});
        StartMainWindow(m_window);
        translateGermanSentence(*m_window, u"Meine Maus ist kaputt."_s);
        QCOMPARE(MessageBoxes::takeCaptured().size(), 1); // refused: no engine covers it offline
        QVERIFY(server.requests().isEmpty());

        const QString address = u"http://"_s + server.hostAndPort();
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            QVERIFY(ui.rb_Offline->isChecked());
            ui.rb_LibreTranslate->click();
            QCOMPARE(ui.stk_Fields->currentWidget(), ui.page_LibreTranslate);
            ui.edt_LtAddress->setText(address);
            QVERIFY2(ui.lbl_Where->text().contains(address), qPrintable(ui.lbl_Where->text()));
            const QString answer = runTest(dialog);
            QVERIFY2(answer.contains(u"你好"_s), qPrintable(answer));
            // In the interface language the window starts in: the form's texts and the dialog's own.
            QCOMPARE(dialog.windowTitle(), u"翻译服务"_s);
            QCOMPARE(ui.btn_Test->text(), u"测试(&T)"_s);
            QVERIFY2(answer.startsWith(u"测试成功"_s), qPrintable(answer));
            QVERIFY(server.requests().size() >= 3);
            QCOMPARE(QJsonDocument::fromJson(server.requests().last().body).object().value(u"q"_s).toString(),
                     u"hello"_s);
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
        });
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0); // the dialog closing is the confirmation
        const QByteArray file = ReadBytes(SettingsFilePath());
        QVERIFY2(file.contains("OnlineEngine=libretranslate"), file.constData());
        QVERIFY2(file.contains(QByteArray("UpstreamUrl=" + address.toUtf8())), file.constData());

        translateGermanSentence(*m_window, u"Meine Maus ist kaputt."_s);
        QCOMPARE(m_window->controls().mm_des->toPlainText(), u"My mouse is broken.\n"_s);

        // The next start shows the choice.
        StartMainWindow(m_window);
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            QVERIFY(dialog.controls().rb_LibreTranslate->isChecked());
            QCOMPARE(dialog.controls().edt_LtAddress->text(), address);
            dialog.controls().btn_cancel->click();
        });
    }

    // The model server's page: the models the server lists fill the box once the address is
    // entered, one is chosen there, Test and OK as for the others (the key into the
    // keyring), and the next sentence goes to that model. A server on this computer is said
    // to keep the texts on it.
    void modelServerFromTheDialog()
    {
        FakeOnlineEngine server(OnlineEngineKind::ModelServer);
        const OnlineEngineSettings reach = server.settings();
        const QString address = reach.address.toString();
        StartMainWindow(m_window);
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            ui.rb_ModelServer->click();
            QCOMPARE(ui.stk_Fields->currentWidget(), ui.page_ModelServer);
            QVERIFY2(ui.lbl_MsHint->text().contains(QLocale().toString(kModelServerPieceChars)),
                     qPrintable(ui.lbl_MsHint->text()));
            QVERIFY(server.server().requests().isEmpty());

            // Nothing there: said, and the box stays open for a name typed in.
            QSignalSpy listed(&dialog, &TranslationServicesDialog::modelsListed);
            ui.edt_MsAddress->setText(u"http://127.0.0.1:%1/v1"_s.arg(ClosedLoopbackPort()));
            QTest::keyClick(ui.edt_MsAddress, Qt::Key_Return);
            QVERIFY(listed.wait(10000));
            QVERIFY2(ui.lbl_MsModels->text().startsWith(u"服务器未列出其模型"_s), qPrintable(ui.lbl_MsModels->text()));
            QVERIFY(ui.cmb_MsModel->isEditable() && ui.cmb_MsModel->count() == 0);

            ui.edt_MsAddress->setText(address);
            QTest::keyClick(ui.edt_MsAddress, Qt::Key_Return);
            QVERIFY(listed.wait(10000));
            QStringList models;
            for (int i = 0; i < ui.cmb_MsModel->count(); ++i)
                models.append(ui.cmb_MsModel->itemText(i));
            QCOMPARE(models, (QStringList{u"llama3.2:3b"_s, u"qwen2.5:7b-instruct"_s}));
            QCOMPARE(ui.cmb_MsModel->currentText(), models.first()); // none typed yet
            QTest::keyClick(ui.cmb_MsModel, Qt::Key_Down);
            QCOMPARE(ui.cmb_MsModel->currentText(), FakeOnlineEngine::Model());
            ui.edt_MsKey->setText(reach.secret);
            QVERIFY2(ui.lbl_Where->text().contains(address) && ui.lbl_Where->text().contains(u"运行在本机上"_s),
                     qPrintable(ui.lbl_Where->text()));

            const QString answer = runTest(dialog);
            QVERIFY2(answer.startsWith(u"测试成功"_s) && answer.contains(u"<hello>"_s), qPrintable(answer));
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
        });
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0); // the dialog closing is the confirmation
        const QByteArray file = ReadBytes(SettingsFilePath());
        for (const QByteArray& line :
             {QByteArray("OnlineEngine=modelserver"), QByteArray("ModelServerUrl=" + address.toUtf8()),
              QByteArray("ModelServerModel=qwen2.5:7b-instruct"),
              QByteArray("ModelServerApiKey=keyring:tramlex/modelserver-api-key")})
            QVERIFY2(file.contains(line), file.constData());
        QVERIFY2(!file.contains(reach.secret.toUtf8()), file.constData());
        QCOMPARE(Keyring::Read(u"modelserver-api-key"_s), std::optional<QString>(reach.secret));

        translateChineseSentence(*m_window, u"今天天气很好。"_s);
        QCOMPARE(m_window->controls().mm_des->toPlainText(), u"<今天天气很好。>\n"_s);
        const QJsonObject request = QJsonDocument::fromJson(server.server().requests().last().body).object();
        QCOMPARE(request.value(u"model"_s).toString(), FakeOnlineEngine::Model());
    }

    // Every engine from the refusal's own button: nothing reaches the engine before it is
    // chosen; once chosen, the next sentence is translated there, in both directions.
    void everyEngineFromTheRefusal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("LibreTranslate") << int(OnlineEngineKind::LibreTranslate);
        QTest::newRow("MyMemory") << int(OnlineEngineKind::MyMemory);
        QTest::newRow("DeepL") << int(OnlineEngineKind::DeepL);
        QTest::newRow("Baidu") << int(OnlineEngineKind::Baidu);
        QTest::newRow("model server") << int(OnlineEngineKind::ModelServer);
    }
    void everyEngineFromTheRefusal()
    {
        QFETCH(int, kind);
        FakeOnlineEngine engine(static_cast<OnlineEngineKind>(kind));
        const OnlineEngineSettings reach = engine.settings();
        const QByteArray address = reach.address.toString().toUtf8();
        // The engines' own addresses are settings the dialog does not show.
        StartMainWindow(m_window, "[Services]\nMyMemoryAddress=" + address + "\nDeepLAddress=" + address +
                                      "\nDeepLFreeAddress=" + address + "\nBaiduAddress=" + address + "\n");
        const QString sentence = u"Meine Maus ist kaputt.\nDie Tastatur auch."_s;
        MessageBoxes::setCapturedChoice(1); // the user takes the offer of the dialog (after MyMemory's)
        DriveModal<TranslationServicesDialog>([&] { translateGermanSentence(*m_window, sentence); },
                                              [&](TranslationServicesDialog& dialog) {
                                                  auto& ui = dialog.controls();
                                                  QVERIFY(engine.server().requests().isEmpty());
                                                  switch (static_cast<OnlineEngineKind>(kind)) {
                                                  case OnlineEngineKind::LibreTranslate:
                                                      ui.rb_LibreTranslate->click();
                                                      ui.edt_LtAddress->setText(QString::fromUtf8(address));
                                                      ui.edt_LtKey->setText(reach.secret);
                                                      break;
                                                  case OnlineEngineKind::MyMemory:
                                                      ui.rb_MyMemory->click();
                                                      ui.edt_MmEmail->setText(reach.account);
                                                      break;
                                                  case OnlineEngineKind::DeepL:
                                                      ui.rb_DeepL->click();
                                                      ui.edt_DeepLKey->setText(reach.secret);
                                                      break;
                                                  case OnlineEngineKind::Baidu:
                                                      ui.rb_Baidu->click();
                                                      ui.edt_BaiduAppId->setText(reach.account);
                                                      ui.edt_BaiduSecret->setText(reach.secret);
                                                      break;
                                                  case OnlineEngineKind::ModelServer:
                                                      ui.rb_ModelServer->click();
                                                      ui.edt_MsAddress->setText(reach.address.toString());
                                                      ui.cmb_MsModel->setEditText(reach.model);
                                                      ui.edt_MsKey->setText(reach.secret);
                                                      break;
                                                  case OnlineEngineKind::None:
                                                      break;
                                                  }
                                                  QVERIFY2(ui.lbl_Where->text().contains(u"127.0.0.1"_s),
                                                           qPrintable(ui.lbl_Where->text()));
                                                  QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
                                              });
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1); // the refusal with its offer; the dialog closing confirms the choice
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        QVERIFY(!boxes.first().action.isEmpty());
        MessageBoxes::setCapturedAnswer(false);

        translateGermanSentence(*m_window, sentence);
        QCOMPARE(m_window->controls().mm_des->toPlainText(), FakeOnlineEngine::FakeTranslation(sentence) + u'\n');
        const QByteArray file = ReadBytes(SettingsFilePath());
        if (!reach.secret.isEmpty())
            QVERIFY2(!file.contains(reach.secret.toUtf8()), file.constData());
    }

    // With no engine chosen, the refusal's first button is MyMemory, which needs no
    // account: its sentence names the host the text goes to, and one click stores the
    // choice and translates.
    void noAccountEngineInOneClick()
    {
        FakeOnlineEngine engine(OnlineEngineKind::MyMemory);
        const QByteArray address = engine.settings().address.toString().toUtf8();
        StartMainWindow(m_window, "[Services]\nMyMemoryAddress=" + address + "\n");
        const QString sentence = u"Meine Maus ist kaputt."_s;
        MessageBoxes::setCapturedChoice(0);
        translateGermanSentence(*m_window, sentence);
        MessageBoxes::setCapturedChoice(-1);
        QTRY_COMPARE(m_window->controls().mm_des->toPlainText(), FakeOnlineEngine::FakeTranslation(sentence) + u'\n');
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(u"api.mymemory.translated.net"_s), qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().actions, QStringList({u"使用 MyMemory"_s, u"设置在线翻译\u2026"_s}));
        QVERIFY(ReadBytes(SettingsFilePath()).contains("OnlineEngine=mymemory"));
    }

    // With no engine chosen and a model server on this computer, the refusal's first button
    // translates with its model: the choice is stored without a key, and the sentence goes
    // there. The services dialog says what it found and fills an empty address with it.
    void localModelServerFound()
    {
        FakeOnlineEngine engine(OnlineEngineKind::ModelServer);
        const QString address = engine.settings().address.toString();
        StartMainWindow(m_window);
        SetLocalModelServerPlaces(*m_window, {{u"Ollama"_s, address, {}}});
        const QString sentence = u"Meine Maus ist kaputt."_s;
        MessageBoxes::setCapturedChoice(0);
        translateGermanSentence(*m_window, sentence);
        MessageBoxes::setCapturedChoice(-1);
        QTRY_COMPARE(m_window->controls().mm_des->toPlainText(), FakeOnlineEngine::FakeTranslation(sentence) + u'\n');
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(u"Ollama"_s) && boxes.first().text.contains(u"不会离开这台电脑"_s),
                 qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().actions, QStringList({u"用本机的模型 %1 翻译"_s.arg(FakeOnlineEngine::Model()),
                                                     u"使用 MyMemory"_s, u"设置在线翻译\u2026"_s}));
        const QByteArray file = ReadBytes(SettingsFilePath());
        for (const QByteArray& line :
             QList<QByteArray>{"OnlineEngine=modelserver", "ModelServerUrl=" + address.toUtf8(),
                               "ModelServerModel=" + FakeOnlineEngine::Model().toUtf8()})
            QVERIFY2(file.contains(line), file.constData());
        QVERIFY(engine.server().requests().last().header("Authorization").isEmpty());

        WriteSettingsFile({});
        StartMainWindow(m_window);
        SetLocalModelServerPlaces(*m_window, {{u"Ollama"_s, address, {}}});
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            QSignalSpy found(&dialog, &TranslationServicesDialog::localServersFound);
            ui.rb_ModelServer->click();
            QVERIFY(found.wait(10000));
            QVERIFY2(ui.lbl_MsFound->text().startsWith(u"在本机找到：Ollama"_s), qPrintable(ui.lbl_MsFound->text()));
            QCOMPARE(ui.edt_MsAddress->text(), address);
            QCOMPARE(ui.cmb_MsModel->currentText(), FakeOnlineEngine::Model());
            QTest::mouseClick(ui.btn_cancel, Qt::LeftButton);
        });
    }

    // A Chinese sentence with no engine chosen gets its gloss at once; a model server found
    // on this computer meanwhile is offered beside the status line, and one click
    // translates the sentence there.
    void localModelServerAfterAGloss()
    {
        FakeOnlineEngine engine(OnlineEngineKind::ModelServer);
        StartMainWindow(m_window);
        SetLocalModelServerPlaces(*m_window, {{u"Ollama"_s, engine.settings().address.toString(), {}}});
        const QString sentence = u"今天天气很好，我们去公园吧。"_s;
        translateChineseSentence(*m_window, sentence);
        Ui::TFrm_Main& ui = m_window->controls();
        QVERIFY2(ui.mm_des->toPlainText().startsWith(u"逐词释义"_s), qPrintable(ui.mm_des->toPlainText()));
        auto* offer = m_window->findChild<QToolButton*>(u"btn_useLocalModel"_s);
        QTRY_VERIFY(offer->isVisible());
        QCOMPARE(offer->text(), u"用本机的模型 %1 翻译"_s.arg(FakeOnlineEngine::Model()));
        QCOMPARE(offer->accessibleName(), offer->text());
        offer->click();
        QTRY_COMPARE(ui.mm_des->toPlainText(), FakeOnlineEngine::FakeTranslation(sentence) + u'\n');
        QVERIFY(!offer->isVisible());
        QVERIFY(ReadBytes(SettingsFilePath()).contains("OnlineEngine=modelserver"));
    }

    // A model's answer shows in the pane as it comes: its first part before the server
    // sends the rest, with the status line saying that more is coming; Esc then ends it,
    // keeping what came, and says so.
    void answerStreamsIntoThePane_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("to its end") << false;
        QTest::newRow("stopped with Esc") << true;
    }
    void answerStreamsIntoThePane()
    {
        QFETCH(bool, stop);
        FakeOnlineEngine engine(OnlineEngineKind::ModelServer);
        FakeHttpServer::Reply reply = ModelStreamReply({u"<Meine"_s, u" Maus>"_s});
        reply.heldAfter = 2; // the role's chunk and the first part
        engine.refuseWith(reply);
        StartMainWindow(m_window, "[Services]\nOnlineEngine=modelserver\nModelServerUrl=" +
                                      engine.settings().address.toString().toUtf8() +
                                      "\nModelServerModel=" + FakeOnlineEngine::Model().toUtf8() + "\n");
        Ui::TFrm_Main& ui = m_window->controls();
        QString seenEarly;
        QString statusMeanwhile;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!seenEarly.isEmpty() || ui.mm_des->toPlainText().isEmpty())
                return;
            seenEarly = ui.mm_des->toPlainText();
            statusMeanwhile = m_window->statusPanelText(1);
            if (stop)
                QTest::keyClick(ui.mm_Source, Qt::Key_Escape);
            else
                engine.server().releaseHeld();
        });
        watch.start(10);
        translateGermanSentence(*m_window, u"Meine Maus"_s);
        QCOMPARE(seenEarly, u"<Meine"_s);
        QVERIFY2(statusMeanwhile.contains(u"Esc"_s), qPrintable(statusMeanwhile));
        if (stop) {
            QCOMPARE(ui.mm_des->toPlainText(), u"<Meine"_s);
            QCOMPARE(m_window->statusPanelText(1), u"已停止；已收到的译文保留。"_s);
        } else {
            QCOMPARE(ui.mm_des->toPlainText(), u"<Meine Maus>\n"_s);
        }
        QVERIFY(!m_window->findChild<QToolButton*>(u"btn_stopAnswer"_s)->isVisible());
    }

    // A refused key is worded, the key appears nowhere, and Cancel leaves the file and the
    // keyring as they were.
    void badKeyThenCancel()
    {
        FakeHttpServer server;
        serveLibreTranslate(server, {FakeHttpServer::json("{\"error\":\"Invalid API key\"}", 403)});
        const QByteArray before = "; mine\n[Services]\nRequestTimeoutMs=9000\n";
        WriteSettingsFile(before);
        const std::optional<QString> keyringBefore = Keyring::Read(u"deepl-api-key"_s);
        StartMainWindow(m_window);
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            ui.rb_LibreTranslate->click();
            ui.edt_LtAddress->setText(u"http://"_s + server.hostAndPort());
            ui.edt_LtKey->setText(u"Not-The-Key-42"_s);
            const QString answer = runTest(dialog);
            QVERIFY2(!answer.contains(u"Not-The-Key-42"_s), qPrintable(answer));
            QVERIFY2(answer.contains(server.hostAndPort()), qPrintable(answer));
            QCOMPARE(server.requests().last().path(), QByteArray("/translate"));

            ui.rb_DeepL->click();
            ui.edt_DeepLKey->setText(u"dl-Typed-Then-Cancelled"_s);
            QTest::mouseClick(ui.btn_cancel, Qt::LeftButton);
        });
        QCOMPARE(ReadBytes(SettingsFilePath()), before);
        QCOMPARE(Keyring::Read(u"deepl-api-key"_s), keyringBefore);
    }

    // What the dialog refuses before anything is sent.
    void missingValuesAreSaidAndNothingIsStored()
    {
        StartMainWindow(m_window);
        withServicesDialog(*m_window, [&](TranslationServicesDialog& dialog) {
            auto& ui = dialog.controls();
            ui.rb_LibreTranslate->click();
            ui.edt_LtAddress->setText(u"file:///etc/passwd"_s);
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
            ui.rb_Baidu->click();
            ui.edt_BaiduAppId->setText(u"2024"_s);
            QTest::mouseClick(ui.btn_Test, Qt::LeftButton);
            ui.rb_ModelServer->click();
            ui.edt_MsAddress->setText(u"http://127.0.0.1:11434/v1"_s);
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(ui.btn_cancel, Qt::LeftButton);
        });
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(0).kind, MessageBoxes::Kind::Error);
        QVERIFY2(boxes.at(0).text.contains(u"http"_s), qPrintable(boxes.at(0).text));
        QVERIFY2(boxes.at(1).text.contains(u"密钥"_s), qPrintable(boxes.at(1).text));
        QVERIFY2(boxes.at(2).text.contains(u"模型"_s), qPrintable(boxes.at(2).text));
        QVERIFY(!QFile::exists(SettingsFilePath()));
    }
};

QTEST_MAIN(TestTranslationServices)
#include "tst_translationservices.moc"
