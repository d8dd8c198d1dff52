#include "service/onlineengines.h"

#include <QtGlobal>

#include <algorithm>

namespace {

using Need = OnlineEngineType::Need;

// The settings keys and keyring entries are those that stored files already hold.
const OnlineEngineType kTypes[] = {
    {
        .kind = OnlineEngineKind::LibreTranslate,
        .id = QLatin1String("libretranslate"), // a LibreTranslate-compatible server
        .name = QT_TRANSLATE_NOOP("OnlineSetup", "the translation server %1"),
        .account = Need::None,
        .model = Need::None,
        .secret = Need::Optional,
        .enterAddress = QT_TRANSLATE_NOOP("OnlineSetup", "Enter the address of the translation server."),
        .enterAccount = nullptr,
        .enterModel = nullptr,
        .enterSecret = nullptr,
        .addressKey = QLatin1String("UpstreamUrl"),
        .freeAddressKey = {},
        .accountKey = {},
        .modelKey = {},
        .secretKey = QLatin1String("UpstreamApiKey"),
        .keyringEntry = QLatin1String("upstream-api-key"),
        .documentedAddress = {},
        .freeAddress = {},
        .freeKeySuffix = {},
    },
    {
        .kind = OnlineEngineKind::MyMemory,
        .id = QLatin1String("mymemory"),
        .name = QT_TRANSLATE_NOOP("OnlineSetup", "MyMemory"),
        .account = Need::Optional, // the e-mail, which raises the free daily quota
        .model = Need::None,
        .secret = Need::None,
        .enterAddress = nullptr,
        .enterAccount = nullptr,
        .enterModel = nullptr,
        .enterSecret = nullptr,
        .addressKey = QLatin1String("MyMemoryAddress"),
        .freeAddressKey = {},
        .accountKey = QLatin1String("MyMemoryEmail"),
        .modelKey = {},
        .secretKey = {},
        .keyringEntry = {},
        .documentedAddress = QLatin1String("https://api.mymemory.translated.net"),
        .freeAddress = {},
        .freeKeySuffix = {},
    },
    {
        .kind = OnlineEngineKind::DeepL,
        .id = QLatin1String("deepl"),
        .name = QT_TRANSLATE_NOOP("OnlineSetup", "DeepL API"),
        .account = Need::None,
        .model = Need::None,
        .secret = Need::Required, // the auth key
        .enterAddress = nullptr,
        .enterAccount = nullptr,
        .enterModel = nullptr,
        .enterSecret = QT_TRANSLATE_NOOP("OnlineSetup", "Enter the DeepL API authentication key."),
        .addressKey = QLatin1String("DeepLAddress"),
        .freeAddressKey = QLatin1String("DeepLFreeAddress"),
        .accountKey = {},
        .modelKey = {},
        .secretKey = QLatin1String("DeepLApiKey"),
        .keyringEntry = QLatin1String("deepl-api-key"),
        .documentedAddress = QLatin1String("https://api.deepl.com"),
        .freeAddress = QLatin1String("https://api-free.deepl.com"),
        .freeKeySuffix = QLatin1String(":fx"),
    },
    {
        .kind = OnlineEngineKind::Baidu,
        .id = QLatin1String("baidu"),
        .name = QT_TRANSLATE_NOOP("OnlineSetup", "Baidu Translate"),
        .account = Need::Required, // the APP ID
        .model = Need::None,
        .secret = Need::Required, // the secret key
        .enterAddress = nullptr,
        .enterAccount = QT_TRANSLATE_NOOP("OnlineSetup", "Enter the APP ID of your Baidu Translate account."),
        .enterModel = nullptr,
        .enterSecret = QT_TRANSLATE_NOOP("OnlineSetup", "Enter the secret key of your Baidu Translate account."),
        .addressKey = QLatin1String("BaiduAddress"),
        .freeAddressKey = {},
        .accountKey = QLatin1String("BaiduAppId"),
        .modelKey = {},
        .secretKey = QLatin1String("BaiduSecret"),
        .keyringEntry = QLatin1String("baidu-secret"),
        .documentedAddress = QLatin1String("https://fanyi-api.baidu.com"),
        .freeAddress = {},
        .freeKeySuffix = {},
    },
    {
        .kind = OnlineEngineKind::ModelServer,
        .id = QLatin1String("modelserver"), // Ollama, llama.cpp's server, LM Studio, vLLM; DeepSeek, Qwen, OpenAI
        .name = QT_TRANSLATE_NOOP("OnlineSetup", "the model server %1"),
        .account = Need::None,
        .model = Need::Required,
        .secret = Need::Optional, // servers on the user's own machine take none
        .enterAddress = QT_TRANSLATE_NOOP("OnlineSetup",
                                          "Enter the address of the model server, such as http://127.0.0.1:11434/v1."),
        .enterAccount = nullptr,
        .enterModel = QT_TRANSLATE_NOOP("OnlineSetup", "Enter the name of the model to translate with."),
        .enterSecret = nullptr,
        .addressKey = QLatin1String("ModelServerUrl"),
        .freeAddressKey = {},
        .accountKey = {},
        .modelKey = QLatin1String("ModelServerModel"),
        .secretKey = QLatin1String("ModelServerApiKey"),
        .keyringEntry = QLatin1String("modelserver-api-key"),
        .documentedAddress = {},
        .freeAddress = {},
        .freeKeySuffix = {},
    },
};

} // namespace

std::span<const OnlineEngineType> OnlineEngineTypes()
{
    return kTypes;
}

const OnlineEngineType* OnlineEngineTypeOf(OnlineEngineKind kind)
{
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [kind](const OnlineEngineType& type) { return type.kind == kind; });
    return found == std::end(kTypes) ? nullptr : &*found;
}

const OnlineEngineType* OnlineEngineTypeNamed(QStringView id)
{
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [id](const OnlineEngineType& type) { return id == type.id; });
    return found == std::end(kTypes) ? nullptr : &*found;
}
