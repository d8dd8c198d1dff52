<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BuiltInService</name>
    <message>
        <source>The built-in translation service could not listen on %1.</source>
        <translation>内置翻译服务无法在 %1 上监听。</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Tramlex, a desktop translation assistant.</source>
        <translation>Tramlex，桌面翻译助手。</translation>
    </message>
    <message>
        <source>Translates TEXT (- reads it from standard input as UTF-8), prints the translation on standard output and ends.</source>
        <translation>翻译 TEXT（为 - 时从标准输入按 UTF-8 读取），把译文输出到标准输出后结束。</translation>
    </message>
    <message>
        <source>The language to translate into, by its code.</source>
        <translation>译成的语言（语言代码）。</translation>
    </message>
    <message>
        <source>Shows the window and translates the text selected in any program.</source>
        <translation>显示窗口，并翻译在任意程序中选中的文本。</translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation>示例：</translation>
    </message>
    <message>
        <source>Unexpected argument "%1": put a text of several words in quotes.</source>
        <translation>多余的参数“%1”：由多个单词组成的文本请放在引号中。</translation>
    </message>
    <message>
        <source>--translate and --translate-selection cannot be combined.</source>
        <translation>--translate 和 --translate-selection 不能同时使用。</translation>
    </message>
    <message>
        <source>--translate needs the language of the text (--from) and the language to translate into (--to).</source>
        <translation>--translate 需要文本的语言（--from）和译成的语言（--to）。</translation>
    </message>
    <message>
        <source>"%1" (--%2) is not a language code; the codes are: %3.</source>
        <translation>“%1”（--%2）不是语言代码；可用的代码有：%3。</translation>
    </message>
    <message>
        <source>The standard input is not UTF-8 text.</source>
        <translation>标准输入不是 UTF-8 文本。</translation>
    </message>
    <message>
        <source>There is no text to translate.</source>
        <translation>没有要翻译的文本。</translation>
    </message>
    <message>
        <source>The Tramlex that is running does not translate for other programs; quit it and try again.</source>
        <translation>正在运行的 Tramlex 不能为其他程序翻译；请退出它后重试。</translation>
    </message>
    <message>
        <source>The Tramlex that is running did not answer: it ended or stopped responding before the translation was done.</source>
        <translation>正在运行的 Tramlex 没有回答：它在翻译完成前已退出或停止响应。</translation>
    </message>
    <message>
        <source>The text could not be translated (%1).</source>
        <translation>无法翻译该文本（%1）。</translation>
    </message>
    <message>
        <source>The translation could not be written to standard output.</source>
        <translation>无法把译文写到标准输出。</translation>
    </message>
    <message>
        <source>--translate asks the Tramlex that is running, if any; otherwise it translates on its own, without a window.</source>
        <translation>--translate 会交给正在运行的 Tramlex 翻译；没有运行时，它自己翻译，不打开窗口。</translation>
    </message>
    <message>
        <source>Exit status: 0 translated; 1 refused or failed (the reason on standard error); 2 wrong options.</source>
        <translation>退出码：0 已翻译；1 被拒绝或失败（原因写在标准错误上）；2 选项有误。</translation>
    </message>
    <message>
        <source>The language of the text to translate, by its code, or auto to have it found (a Chinese text then goes into English and an English one into Chinese when --to is either).</source>
        <translation>要翻译的文本的语言（语言代码），或用 auto 自动检测（--to 为中文或英语时，中文文本译成英语，英语文本译成中文）。</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>次数</translation>
    </message>
    <message>
        <source>Source language</source>
        <translation>源语言</translation>
    </message>
    <message>
        <source>Target language</source>
        <translation>目标语言</translation>
    </message>
    <message>
        <source>Source text</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>读音</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>引擎</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>生词本</translation>
    </message>
</context>
<context>
    <name>DesktopInterface</name>
    <message>
        <source>Tramlex is busy with another translation or an open dialog; try again once it has finished.</source>
        <translation>Tramlex 正忙于另一个翻译或一个打开的对话框，请在完成后再试。</translation>
    </message>
    <message>
        <source>“%1” is not a language code of Tramlex's language lists.</source>
        <translation>“%1”不是 Tramlex 语言列表中的语言代码。</translation>
    </message>
    <message>
        <source>Tramlex is quitting.</source>
        <translation>Tramlex 正在退出。</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>发生了意外错误。</translation>
    </message>
</context>
<context>
    <name>GlobalShortcut</name>
    <message>
        <source>This desktop gives programs no global shortcuts, so %1 cannot be set here: bind the command “tramlex --translate-selection” to a key in the desktop's own keyboard settings instead, as the README tells.</source>
        <translation>此桌面不向程序提供全局快捷键，因此无法在这里设置 %1：请改在桌面自己的键盘设置中为命令“tramlex --translate-selection”绑定一个按键，方法见 README。</translation>
    </message>
    <message>
        <source>%1 cannot be a global shortcut: choose one key that this keyboard has, with Ctrl, Alt or Meta (a function key may stand alone), as %2 in section [%3] of System.ini.</source>
        <translation>%1 不能用作全局快捷键：请在 System.ini 的 [%3] 节中将 %2 设为本键盘上的一个键，并配合 Ctrl、Alt 或 Meta（功能键可单独使用）。</translation>
    </message>
    <message>
        <source>The shortcut %1 is taken by another program: choose another one as %2 in section [%3] of System.ini, or leave that value empty to turn the shortcut off.</source>
        <translation>快捷键 %1 已被其他程序占用：请在 System.ini 的 [%3] 节中为 %2 另选一个快捷键，或将该值留空以关闭快捷键。</translation>
    </message>
    <message>
        <source>The X server refused the shortcut %1 (error %4): choose another one as %2 in section [%3] of System.ini.</source>
        <translation>X 服务器拒绝了快捷键 %1（错误 %4）：请在 System.ini 的 [%3] 节中为 %2 另选一个快捷键。</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>In the word book</source>
        <translation>在生词本中</translation>
    </message>
    <message>
        <source>Not in the word book</source>
        <translation>不在生词本中</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Source text</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>引擎</translation>
    </message>
    <message>
        <source>Word book</source>
        <translation>生词本</translation>
    </message>
    <message>
        <source>%1 (×%2)</source>
        <translation>%1（×%2）</translation>
    </message>
    <message>
        <source>Translated %1 times, last on %2</source>
        <translation>翻译过 %1 次，最近一次在 %2</translation>
    </message>
    <message>
        <source>Dictionary</source>
        <translation>词典</translation>
    </message>
    <message>
        <source>Word by word</source>
        <translation>逐词释义</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>The history file %1 was written by a newer version of Tramlex; it is left as it is and translations are not recorded.</source>
        <translation>历史记录文件 %1 由较新版本的 Tramlex 写入，已保持原样，翻译不会被记录。</translation>
    </message>
    <message>
        <source>The history file %1 could not be read; it was kept as %2 and a new history was started.</source>
        <translation>无法读取历史记录文件 %1，已将其保留为 %2，并开始了新的历史记录。</translation>
    </message>
    <message>
        <source>The history file %1 cannot be opened (%2); translations are not recorded.</source>
        <translation>无法打开历史记录文件 %1（%2），翻译不会被记录。</translation>
    </message>
    <message>
        <source>The history holds %L1 entries, more than its limit of %L2, but no copy of it could be made beside %3; nothing was removed.</source>
        <translation>历史记录有 %L1 条，超过上限 %L2 条，但无法在 %3 旁保存其副本；未删除任何记录。</translation>
    </message>
    <message>
        <source>%L1 older history entries were removed to keep its limit of %L2; the history as it was is kept in %3.</source>
        <translation>为保持上限 %L2 条，已删除 %L1 条较早的历史记录；删除前的历史记录保存在 %3。</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>搜索(&amp;S)</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>搜索历史记录</translation>
    </message>
    <message>
        <source>Words in the source text or the result</source>
        <translation>原文或译文中的词语</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Histor&amp;y</source>
        <translation>历史(&amp;Y)</translation>
    </message>
    <message>
        <source>Translations, newest first</source>
        <translation>翻译记录（最新的在前）</translation>
    </message>
    <message>
        <source>Clear &amp;history</source>
        <translation>清空历史(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Word book</source>
        <translation>生词本(&amp;W)</translation>
    </message>
    <message>
        <source>Word book entries</source>
        <translation>生词本条目</translation>
    </message>
    <message>
        <source>Export for &amp;Anki...</source>
        <translation>导出到 Anki(&amp;A)...</translation>
    </message>
    <message>
        <source>Export &amp;CSV...</source>
        <translation>导出 CSV(&amp;C)...</translation>
    </message>
    <message>
        <source>&amp;Use again</source>
        <translation>放回(&amp;U)</translation>
    </message>
    <message>
        <source>Puts the translation back into the panes (Enter)</source>
        <translation>把这条翻译放回原文和译文框（Enter）</translation>
    </message>
    <message>
        <source>Add to word &amp;book</source>
        <translation>加入生词本(&amp;B)</translation>
    </message>
    <message>
        <source>Puts the translation into the word book or takes it out (Space)</source>
        <translation>把这条翻译加入生词本或移出（空格键）</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除(&amp;D)</translation>
    </message>
    <message>
        <source>Removes the translation from the history (Delete)</source>
        <translation>从历史记录中删除这条翻译（Delete）</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>The history could not be changed.</source>
        <translation>无法修改历史记录。</translation>
    </message>
    <message>
        <source>The history could not be changed: %1</source>
        <translation>无法修改历史记录：%1</translation>
    </message>
    <message>
        <source>Remove from word &amp;book</source>
        <translation>移出生词本(&amp;B)</translation>
    </message>
    <message>
        <source>Clear the history? The translations in the word book are kept.</source>
        <translation>清空历史记录吗？生词本中的翻译会保留。</translation>
    </message>
    <message>
        <source>Export the word book for Anki</source>
        <translation>导出生词本到 Anki</translation>
    </message>
    <message>
        <source>Export the word book as CSV</source>
        <translation>导出生词本为 CSV</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>文本文件(*.txt)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件(*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件(*)</translation>
    </message>
    <message>
        <source>word-book-anki.txt</source>
        <translation>生词本-anki.txt</translation>
    </message>
    <message>
        <source>word-book.csv</source>
        <translation>生词本.csv</translation>
    </message>
    <message>
        <source>The word book could not be written to %1: %2</source>
        <translation>无法把生词本写入 %1：%2</translation>
    </message>
    <message>
        <source>Clear the search</source>
        <translation>清除搜索内容</translation>
    </message>
</context>
<context>
    <name>InterfaceTexts</name>
    <message>
        <source>Tramlex V1.5</source>
        <translation>TramlexV1.5</translation>
    </message>
    <message>
        <source>Detect language is failed.</source>
        <translation>检测语言失败</translation>
    </message>
    <message>
        <source>Detect Language</source>
        <translation>检测语言</translation>
    </message>
    <message>
        <source>English--&gt;Chinese</source>
        <translation>英文--&gt;中文</translation>
    </message>
    <message>
        <source>Chinese--&gt;English</source>
        <translation>中文--&gt;英文</translation>
    </message>
    <message>
        <source>English</source>
        <comment>language name searched for in the language lists</comment>
        <translation>英语</translation>
    </message>
    <message>
        <source>Chinese</source>
        <comment>language name searched for in the language lists</comment>
        <translation>中文</translation>
    </message>
    <message>
        <source>Translating...</source>
        <translation>正在翻译...</translation>
    </message>
    <message>
        <source>Finish translating</source>
        <translation>翻译完成</translation>
    </message>
    <message>
        <source>Setting successfully</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Translation failed</source>
        <translation>翻译失败</translation>
    </message>
    <message>
        <source>Auto-detect</source>
        <translation>自动检测</translation>
    </message>
</context>
<context>
    <name>JsonService</name>
    <message>
        <source>status %1</source>
        <translation>状态 %1</translation>
    </message>
    <message>
        <source>the reply is not a JSON document</source>
        <translation>回复不是 JSON 文档</translation>
    </message>
    <message>
        <source>the reply holds no translated text</source>
        <translation>回复中没有译文</translation>
    </message>
    <message>
        <source>The translation service gave no translation (%1).</source>
        <translation>翻译服务没有给出译文（%1）。</translation>
    </message>
</context>
<context>
    <name>Keyring</name>
    <message>
        <source>the keyring did not answer within %1 seconds</source>
        <translation>密钥环在 %1 秒内没有应答</translation>
    </message>
    <message>
        <source>The password could not be stored securely in the desktop's keyring (%1). Nothing was saved.</source>
        <translation>无法将密码安全地保存到桌面密钥环（%1）。没有保存任何设置。</translation>
    </message>
    <message>
        <source>The password could not be removed from the desktop's keyring (%1).</source>
        <translation>无法从桌面密钥环中删除密码（%1）。</translation>
    </message>
</context>
<context>
    <name>Network</name>
    <message>
        <source>The server %1 refused the connection.</source>
        <translation>服务器 %1 拒绝了连接。</translation>
    </message>
    <message>
        <source>The server %1 was not found.</source>
        <translation>找不到服务器 %1。</translation>
    </message>
    <message>
        <source>The server %1 closed the connection before it answered.</source>
        <translation>服务器 %1 在应答之前关闭了连接。</translation>
    </message>
    <message>
        <source>The server %1 did not answer in time.</source>
        <translation>服务器 %1 没有及时应答。</translation>
    </message>
    <message>
        <source>The proxy %1 refused the connection.</source>
        <translation>代理 %1 拒绝了连接。</translation>
    </message>
    <message>
        <source>The proxy %1 was not found.</source>
        <translation>找不到代理 %1。</translation>
    </message>
    <message>
        <source>The proxy %1 closed the connection.</source>
        <translation>代理 %1 关闭了连接。</translation>
    </message>
    <message>
        <source>The proxy %1 did not answer in time.</source>
        <translation>代理 %1 没有及时应答。</translation>
    </message>
    <message>
        <source>The proxy %1 rejected the user name or password.</source>
        <translation>代理 %1 拒绝了用户名或密码。</translation>
    </message>
    <message>
        <source>The request to %1 failed: %2</source>
        <translation>发往 %1 的请求失败：%2</translation>
    </message>
    <message>
        <source>The service address "%1" is not valid.</source>
        <translation>服务地址“%1”无效。</translation>
    </message>
    <message>
        <source>The server %1 did not answer within %2 seconds.</source>
        <translation>服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
    <message>
        <source>The server %1 sent a reply larger than %2; it was not read.</source>
        <translation>服务器 %1 发来的应答超过 %2，未予读取。</translation>
    </message>
    <message>
        <source>The server %1 sent a compressed reply that could not be unpacked: it is damaged or would unpack to far more than a reply may hold.</source>
        <translation>服务器 %1 发来的压缩回复无法解压：它已损坏，或解压后远超回复允许的大小。</translation>
    </message>
</context>
<context>
    <name>NetworkModule</name>
    <message>
        <source>The program's network part (%1) could not be loaded: %2</source>
        <translation>程序的网络部分（%1）无法加载：%2</translation>
    </message>
    <message>
        <source>it belongs to another version of Tramlex than %1</source>
        <translation>它属于与 %1 不同的 Tramlex 版本</translation>
    </message>
    <message>
        <source>the file is missing; install Tramlex again</source>
        <translation>文件不存在，请重新安装 Tramlex</translation>
    </message>
    <message>
        <source>%1 belongs to another user, whose code it could be</source>
        <translation>%1 属于其他用户，其中可能是该用户的代码</translation>
    </message>
    <message>
        <source>other users may change %1 (mode %2); make it writable by its owner only: chmod go-w</source>
        <translation>其他用户可以修改 %1（权限 %2）；请设为仅所有者可写：chmod go-w</translation>
    </message>
    <message>
        <source>it has no entry point %1: it is not Tramlex's</source>
        <translation>它没有入口点 %1：不是 Tramlex 的</translation>
    </message>
</context>
<context>
    <name>OnlineSetup</name>
    <message>
        <source>the translation server %1</source>
        <translation>翻译服务器 %1</translation>
    </message>
    <message>
        <source>MyMemory</source>
        <translation>MyMemory</translation>
    </message>
    <message>
        <source>Baidu Translate</source>
        <translation>百度翻译</translation>
    </message>
    <message>
        <source>The settings file names the translation services to use: every text goes to them, and this choice takes part only once they are no longer named there.</source>
        <translation>设置文件指定了要使用的翻译服务：所有文本都发送给它们；只有在设置文件不再指定它们时，这里的选择才会生效。</translation>
    </message>
    <message>
        <source>No text leaves this computer: the dictionaries, script conversion and the offline engines translate, and other directions are refused.</source>
        <translation>不会有任何文本离开本机：由词典、简繁转换和离线引擎翻译，其他翻译方向将被拒绝。</translation>
    </message>
    <message>
        <source>(no address yet)</source>
        <translation>（尚未填写地址）</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Texts in directions the offline engines don't cover are sent to %1; everything else stays on this computer.</source>
        <translation>离线引擎不支持的翻译方向的文本将发送到%1；其他文本都留在本机。</translation>
    </message>
    <message>
        <source>Enter the address of the translation server.</source>
        <translation>请输入翻译服务器的地址。</translation>
    </message>
    <message>
        <source>The server address must be an http or https address.</source>
        <translation>服务器地址必须是 http 或 https 地址。</translation>
    </message>
    <message>
        <source>Enter the DeepL API authentication key.</source>
        <translation>请输入 DeepL API 的认证密钥。</translation>
    </message>
    <message>
        <source>Enter the APP ID of your Baidu Translate account.</source>
        <translation>请输入您百度翻译账号的 APP ID。</translation>
    </message>
    <message>
        <source>Enter the secret key of your Baidu Translate account.</source>
        <translation>请输入您百度翻译账号的密钥。</translation>
    </message>
    <message>
        <source>DeepL API</source>
        <translation>DeepL API</translation>
    </message>
    <message>
        <source>the model server %1</source>
        <translation>大模型服务 %1</translation>
    </message>
    <message>
        <source>Enter the address of the model server, such as http://127.0.0.1:11434/v1.</source>
        <translation>请输入大模型服务的地址，例如 http://127.0.0.1:11434/v1。</translation>
    </message>
    <message>
        <source>Enter the name of the model to translate with.</source>
        <translation>请输入用于翻译的模型名称。</translation>
    </message>
    <message>
        <source>Texts in directions the offline engines don't cover are sent to %1, which runs on this computer: no text leaves it.</source>
        <translation>离线引擎不支持的翻译方向的文本将发送到%1，它运行在本机上：文本不会离开本机。</translation>
    </message>
</context>
<context>
    <name>PaneTranslation</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Stops the answer still coming and keeps what came (Esc)</source>
        <translation>停止仍在接收的译文，保留已收到的部分（Esc）</translation>
    </message>
    <message>
        <source>Stop the translation</source>
        <translation>停止翻译</translation>
    </message>
    <message>
        <source>Choose a source language and a target language first.</source>
        <translation>请先选择源语言和目标语言。</translation>
    </message>
    <message>
        <source>Stopped; what came of the answer is kept.</source>
        <translation>已停止；已收到的译文保留。</translation>
    </message>
    <message>
        <source>Word by word, not a translation:</source>
        <translation>逐词释义（不是翻译）：</translation>
    </message>
    <message>
        <source>The answer is still coming… (Esc stops it)</source>
        <translation>译文仍在接收中…（按 Esc 停止）</translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation>使用%1</translation>
    </message>
    <message>
        <source>MyMemory translates without an account: the text is sent to %1, within a free daily allowance.</source>
        <translation>MyMemory 无需账号即可翻译：文本将发送到 %1，每天有免费额度。</translation>
    </message>
    <message>
        <source>Use MyMemory</source>
        <translation>使用 MyMemory</translation>
    </message>
    <message>
        <source>Set up online translation…</source>
        <translation>设置在线翻译…</translation>
    </message>
    <message>
        <source>A word-by-word gloss; for a translation, click %1.</source>
        <translation>逐词释义；要整句翻译，请点“%1”。</translation>
    </message>
    <message>
        <source>%1 runs on this computer with the model %2: a text it translates stays on this computer.</source>
        <translation>本机上运行着 %1，带有模型 %2：由它翻译的文本不会离开这台电脑。</translation>
    </message>
    <message>
        <source>Translate with the local model %1</source>
        <translation>用本机的模型 %1 翻译</translation>
    </message>
    <message>
        <source>Copy translation</source>
        <translation>复制译文</translation>
    </message>
    <message>
        <source>Copies the whole translation (Ctrl+Shift+C)</source>
        <translation>复制全部译文（Ctrl+Shift+C）</translation>
    </message>
    <message>
        <source>The translation is copied.</source>
        <translation>译文已复制。</translation>
    </message>
</context>
<context>
    <name>PlainService</name>
    <message>
        <source>The built-in service refused: %1</source>
        <translation>内置翻译服务拒绝了请求：%1</translation>
    </message>
    <message>
        <source>The built-in service's answer is incomplete (%1).</source>
        <translation>内置翻译服务的回复不完整（%1）。</translation>
    </message>
</context>
<context>
    <name>QuickLinkTexts</name>
    <message>
        <source>Cannot open %1</source>
        <translation>无法打开 %1</translation>
    </message>
    <message>
        <source>No text editor found</source>
        <translation>找不到文本编辑器</translation>
    </message>
    <message>
        <source>Cannot start %1</source>
        <translation>无法启动 %1</translation>
    </message>
</context>
<context>
    <name>Refusal</name>
    <message>
        <source>EName</source>
        <comment>which catalogue name the language lists show: EName or CName</comment>
        <translation>CName</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between the language names of a list</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>No installed engine translates texts from %1 into %2, and none translates %1 offline; single words and phrases can be looked up.</source>
        <translation>已安装的引擎都不能把%1文本译成%2，也没有引擎能离线翻译%1；只能查单词和短语。</translation>
    </message>
    <message>
        <source>No installed engine translates texts from %1 into %2, and none translates %1 offline.</source>
        <translation>已安装的引擎都不能把%1文本译成%2，也没有引擎能离线翻译%1。</translation>
    </message>
    <message>
        <source>No installed engine translates texts from %1 into %2, only single words and phrases; texts in %1 can be translated offline into %3.</source>
        <translation>已安装的引擎只能把%1的单词和短语译成%2，不能翻译整段文本；%1文本可以离线译成%3。</translation>
    </message>
    <message>
        <source>No installed engine translates texts from %1 into %2; texts in %1 can be translated offline into %3.</source>
        <translation>已安装的引擎都不能把%1文本译成%2；%1文本可以离线译成%3。</translation>
    </message>
    <message>
        <source>The source language is %1: choose the language the text is in, or choose %2.</source>
        <translation>源语言是%1：请选择文本所用的语言，或选择%2。</translation>
    </message>
    <message>
        <source>The text seems to be in %1, not in %2: choose %1 as the source language, or choose %3.</source>
        <translation>这段文本似乎是%1，而不是%2：请选择%1作为源语言，或选择%3。</translation>
    </message>
    <message>
        <source>%1 did not accept the API key.</source>
        <translation>%1不接受所用的 API 密钥。</translation>
    </message>
    <message>
        <source>The quota of %1 is used up.</source>
        <translation>%1的额度已用完。</translation>
    </message>
    <message>
        <source>%1 has had too many requests for now; try again in a moment.</source>
        <translation>%1目前收到的请求过多，请稍后再试。</translation>
    </message>
    <message>
        <source>%1 does not translate from %2 into %3.</source>
        <translation>%1不支持从%2译成%3。</translation>
    </message>
    <message>
        <source>The text is too long for %1; translate it in parts.</source>
        <translation>文本太长，%1无法翻译，请分段翻译。</translation>
    </message>
    <message>
        <source>%1 cannot be reached; check the network connection and the proxy.</source>
        <translation>无法连接%1，请检查网络连接和代理。</translation>
    </message>
    <message>
        <source>%1 did not answer in time.</source>
        <translation>%1未能及时应答。</translation>
    </message>
    <message>
        <source>%1 could not translate the text.</source>
        <translation>%1未能翻译这段文本。</translation>
    </message>
    <message>
        <source>MyMemory's free daily allowance is used up (about 5,000 characters a day without an e-mail, more with one). It starts again tomorrow; give your e-mail in the translation services dialog for a larger one, or choose another engine.</source>
        <translation>MyMemory 今天的免费额度已用完（不填电子邮件每天约 5000 个字符，填写后更多）。额度明天恢复；可在“翻译服务”对话框中填写电子邮件以获得更多额度，或改用其他引擎。</translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message>
        <source>The result page of the translation web form holds no translation.</source>
        <translation>翻译网页返回的结果页中没有译文。</translation>
    </message>
</context>
<context>
    <name>SelectionTranslation</name>
    <message>
        <source>No text is selected: select a text in any program, or copy it, and try again.</source>
        <translation>没有选中的文字：请在任意程序中选中或复制文字后再试。</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>The offline translation %1 cannot be read from %2: %3</source>
        <translation>无法从 %2 读取离线翻译 %1：%3</translation>
    </message>
    <message>
        <source>The offline translation %1 cannot be run: its mode file %2 is not understood (%3)</source>
        <translation>无法运行离线翻译 %1：无法理解其模式文件 %2（%3）</translation>
    </message>
    <message>
        <source>No offline translation is installed for %1 to %2</source>
        <translation>没有安装从 %1 到 %2 的离线翻译</translation>
    </message>
    <message>
        <source>a quotation mark is not closed</source>
        <translation>有引号没有闭合</translation>
    </message>
    <message>
        <source>it substitutes text into a quoted argument</source>
        <translation>它在带引号的参数中替换文本</translation>
    </message>
    <message>
        <source>it substitutes text (%1)</source>
        <translation>它替换文本（%1）</translation>
    </message>
    <message>
        <source>it is more than a chain of programs (%1)</source>
        <translation>它不只是一串程序（%1）</translation>
    </message>
    <message>
        <source>a stage of the chain is empty</source>
        <translation>链中有一个环节是空的</translation>
    </message>
    <message>
        <source>The offline translation %1 needs the program %2, which is not installed</source>
        <translation>离线翻译 %1 需要程序 %2，但它没有安装</translation>
    </message>
    <message>
        <source>The offline translation %1 cannot be started: %2</source>
        <translation>无法启动离线翻译 %1：%2</translation>
    </message>
    <message>
        <source>The offline translation %1 gave an incomplete answer</source>
        <translation>离线翻译 %1 给出的回答不完整</translation>
    </message>
    <message>
        <source>The offline translation %1 did not finish within %2 seconds and was stopped</source>
        <translation>离线翻译 %1 未能在 %2 秒内完成，已被停止</translation>
    </message>
    <message>
        <source>The offline translation %1 stopped working</source>
        <translation>离线翻译 %1 停止了工作</translation>
    </message>
    <message>
        <source>The offline translation %1 was stopped: the request was cancelled</source>
        <translation>离线翻译 %1 已停止：请求已取消</translation>
    </message>
    <message>
        <source>The offline translation %1 is busy with other texts and could not take this one in time</source>
        <translation>离线翻译 %1 正忙于翻译其他文本，未能及时处理这段文本</translation>
    </message>
    <message>
        <source>The offline translation %1 did not finish before the request's deadline and was stopped</source>
        <translation>离线翻译 %1 未能在请求期限内完成，已停止</translation>
    </message>
    <message>
        <source>The offline translation %1 ran out of memory and was stopped</source>
        <translation>离线翻译 %1 内存不足，已停止</translation>
    </message>
    <message>
        <source>The offline translation %1 gave an answer far longer than the text could have and was stopped</source>
        <translation>离线翻译 %1 给出的结果远远超出原文可能的长度，已停止</translation>
    </message>
</context>
<context>
    <name>ServiceProcess</name>
    <message>
        <source>%1 could not be run (%2)</source>
        <translation>无法运行 %1（%2）</translation>
    </message>
    <message>
        <source>it did not answer within %1 seconds</source>
        <translation>它在 %1 秒内没有应答</translation>
    </message>
    <message>
        <source>The built-in translation service could not start: %1.</source>
        <translation>内置翻译服务无法启动：%1。</translation>
    </message>
    <message>
        <source>The built-in translation service had stopped; it was started again.</source>
        <translation>内置翻译服务停止过，已重新启动。</translation>
    </message>
    <message>
        <source>it stopped abnormally</source>
        <translation>它异常终止</translation>
    </message>
    <message>
        <source>it ended with exit code %1</source>
        <translation>它以退出码 %1 结束</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: %2</source>
        <translation>无法读取设置文件 %1：%2</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: it is not a regular file.</source>
        <translation>无法读取设置文件 %1：它不是普通文件。</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: it is %2, far more than a settings file holds (at most %3).</source>
        <translation>无法读取设置文件 %1：它有 %2，远超设置文件应有的大小（最多 %3）。</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which does not exist; the settings are not written through it.</source>
        <translation>它是指向 %1 的符号链接，而该文件不存在；设置不会经由它写入。</translation>
    </message>
    <message>
        <source>it is a symbolic link that belongs to another user; the settings are not written through it.</source>
        <translation>它是属于其他用户的符号链接；设置不会经由它写入。</translation>
    </message>
    <message>
        <source>it is a loop of symbolic links.</source>
        <translation>它是循环的符号链接。</translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation>它不是普通文件。</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which is not a regular file; the settings are not written through it.</source>
        <translation>它是指向 %1 的符号链接，而该目标不是普通文件；设置不会经由它写入。</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which belongs to another user; the settings are not written through it.</source>
        <translation>它是指向 %1 的符号链接，而该文件属于其他用户；设置不会经由它写入。</translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>磁盘已满。</translation>
    </message>
    <message>
        <source>The value “%1” of %2 in section [%3] of System.ini is not one key with its modifiers (such as Ctrl+Alt+Y): the shortcut %4 is used instead.</source>
        <translation>System.ini 的 [%3] 节中 %2 的值“%1”不是带修饰键的单个按键（例如 Ctrl+Alt+Y）：改用快捷键 %4。</translation>
    </message>
</context>
<context>
    <name>SideBarHints</name>
    <message>
        <source>Google home page</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>Google主页</translation>
    </message>
    <message>
        <source>Baidu home page</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>百度主页</translation>
    </message>
    <message>
        <source>Hao123 web directory</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>Hao123网址之家</translation>
    </message>
    <message>
        <source>163 portal</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>网易门户网站</translation>
    </message>
    <message>
        <source>Sohu portal</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>Sohu门户网站</translation>
    </message>
    <message>
        <source>Taobao shopping site</source>
        <comment>side-bar hint, Chinese interface only</comment>
        <translation>淘宝购物网站</translation>
    </message>
    <message>
        <source>The maker's second web shop</source>
        <translation>作者的第二家网店</translation>
    </message>
    <message>
        <source>Open the text editor</source>
        <translation>打开文本编辑器</translation>
    </message>
</context>
<context>
    <name>Speaker</name>
    <message>
        <source>Starting the speech server…</source>
        <translation>正在启动语音服务…</translation>
    </message>
    <message>
        <source>There is no voice to read %1 aloud</source>
        <translation>没有可朗读%1的语音</translation>
    </message>
    <message>
        <source>The speech server has not yet answered the text before; try again in a moment</source>
        <translation>语音服务尚未回应上一段文字，请稍后再试</translation>
    </message>
    <message>
        <source>The speech server does not answer: reading aloud was given up</source>
        <translation>语音服务没有回应，已放弃朗读</translation>
    </message>
    <message>
        <source>The speech server still does not answer: nothing was read aloud</source>
        <translation>语音服务仍然没有回应，未朗读</translation>
    </message>
    <message>
        <source>Reading aloud is not available: the speech server could not be started</source>
        <translation>无法朗读：语音服务无法启动</translation>
    </message>
    <message>
        <source>The speech server refused the voice for %1</source>
        <translation>语音服务不接受朗读%1的语音</translation>
    </message>
    <message>
        <source>The speech server could not read this text</source>
        <translation>语音服务无法朗读这段文字</translation>
    </message>
    <message>
        <source>The speech server could not play the sound: is there a sound device?</source>
        <translation>语音服务无法播放声音：是否有声音设备？</translation>
    </message>
</context>
<context>
    <name>TFrm_About</name>
    <message>
        <source>Offline dictionaries: CC-CEDICT (CC BY-SA 4.0), ECDICT (MIT).</source>
        <translation>离线词典：CC-CEDICT（CC BY-SA 4.0）、ECDICT（MIT）。</translation>
    </message>
    <message>
        <source>Thanks to everyone who reports a problem or an idea.</source>
        <translation>感谢每一位反馈问题或提出想法的人。</translation>
    </message>
    <message>
        <source>Translations are made on this computer; online only with a service you choose.</source>
        <translation>译文在本机生成；只有使用您选择的在线服务时才联网。</translation>
    </message>
</context>
<context>
    <name>TFrm_Main</name>
    <message>
        <source>Tramlex V1.5</source>
        <translation>TramlexV1.5</translation>
    </message>
    <message>
        <source>Original language</source>
        <translation>源语言</translation>
    </message>
    <message>
        <source>Aim language</source>
        <translation>目标语言</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>Set ontop</source>
        <translation>置顶</translation>
    </message>
    <message>
        <source>Auto Scroll</source>
        <translation>自动滚屏</translation>
    </message>
    <message>
        <source>Original Text</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>Aim Text</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>Google translater online</source>
        <translation>Google翻译在线</translation>
    </message>
    <message>
        <source>My E-Shop</source>
        <translation>我的淘宝旗舰店</translation>
    </message>
    <message>
        <source>Send me a e-mail</source>
        <translation>给我发邮件</translation>
    </message>
    <message>
        <source>Help F1</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Advertise</source>
        <translation>广告合作</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>代理设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Load text</source>
        <translation>载入文本</translation>
    </message>
    <message>
        <source>Save text</source>
        <translation>保存文本</translation>
    </message>
    <message>
        <source>Auto newline</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Trun on Ctrl+Space for Translating</source>
        <translation>启用Ctrl+Space翻译</translation>
    </message>
    <message>
        <source>Auto newLine</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>翻译服务</translation>
    </message>
    <message>
        <source>Choose an online engine for the directions the offline engines don't cover</source>
        <translation>为离线引擎不支持的翻译方向选择在线引擎</translation>
    </message>
    <message>
        <source>Translation services...</source>
        <translation>翻译服务...</translation>
    </message>
    <message>
        <source>The translation services could not be set up (%1).</source>
        <translation>无法建立翻译服务（%1）。</translation>
    </message>
    <message>
        <source>Swap languages</source>
        <translation>交换语言</translation>
    </message>
    <message>
        <source>Swap languages (Ctrl+Shift+S)</source>
        <translation>交换语言 (Ctrl+Shift+S)</translation>
    </message>
    <message>
        <source>Turns the direction round: the aim language becomes the original language and the other way round, and a translation in the lower pane becomes the original text.</source>
        <translation>调换翻译方向：目标语言成为源语言，源语言成为目标语言；译文框中的译文成为新的原文。</translation>
    </message>
    <message>
        <source>Read aloud</source>
        <translation>朗读</translation>
    </message>
    <message>
        <source>Stop reading</source>
        <translation>停止朗读</translation>
    </message>
</context>
<context>
    <name>TFrm_ProxySetting</name>
    <message>
        <source>Proxy Setting</source>
        <translation>代理设置</translation>
    </message>
    <message>
        <source>Proxy information</source>
        <translation>代理信息</translation>
    </message>
    <message>
        <source>Turn on proxy</source>
        <translation>启用代理</translation>
    </message>
    <message>
        <source>Use IE proxy</source>
        <translation>使用IE代理</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Cannot open %1: it is a folder, not a file.</source>
        <translation>无法打开 %1：这是一个文件夹，不是文件。</translation>
    </message>
    <message>
        <source>Cannot open %1: it is not a regular file.</source>
        <translation>无法打开 %1：这不是普通文件。</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>Cannot load %1: the file is %2 (%3 bytes); a text pane takes files up to %4.</source>
        <translation>无法载入 %1：文件大小为 %2（%3 字节），文本框只能载入不超过 %4 的文件。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
</context>
<context>
    <name>TranslationServicesDialog</name>
    <message>
        <source>Translation services</source>
        <translation>翻译服务</translation>
    </message>
    <message>
        <source>For directions the offline engines don't cover</source>
        <translation>离线引擎不支持的翻译方向</translation>
    </message>
    <message>
        <source>&amp;Offline only</source>
        <translation>仅离线(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;LibreTranslate-compatible server</source>
        <translation>LibreTranslate 兼容服务器(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;DeepL API</source>
        <translation>DeepL API(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Baidu Translate Open Platform</source>
        <translation>百度翻译开放平台(&amp;B)</translation>
    </message>
    <message>
        <source>Server &amp;address</source>
        <translation>服务器地址(&amp;A)</translation>
    </message>
    <message>
        <source>https://translate.example.org</source>
        <translation>https://translate.example.org</translation>
    </message>
    <message>
        <source>API &amp;key</source>
        <translation>API 密钥(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;E-mail (optional)</source>
        <translation>电子邮件（可选）(&amp;E)</translation>
    </message>
    <message>
        <source>An e-mail address raises MyMemory's free daily quota.</source>
        <translation>填写电子邮件地址可以提高 MyMemory 的每日免费额度。</translation>
    </message>
    <message>
        <source>Authentication &amp;key</source>
        <translation>认证密钥(&amp;K)</translation>
    </message>
    <message>
        <source>A free key (ending in ":fx") uses DeepL's free API.</source>
        <translation>免费密钥（以“:fx”结尾）使用 DeepL 的免费 API。</translation>
    </message>
    <message>
        <source>APP &amp;ID</source>
        <translation>APP &amp;ID</translation>
    </message>
    <message>
        <source>&amp;Secret key</source>
        <translation>密钥(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>测试(&amp;T)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Kept in the keyring; leave empty to keep it</source>
        <translation>已保存在密钥环中；留空即保留</translation>
    </message>
    <message>
        <source>Testing...</source>
        <translation>正在测试...</translation>
    </message>
    <message>
        <source>Test passed: "hello" is "%1".</source>
        <translation>测试成功：“hello”译为“%1”。</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>测试失败：%1</translation>
    </message>
    <message>
        <source>Local or self-&amp;hosted model server</source>
        <translation>本机或自建的大模型服务(&amp;H)</translation>
    </message>
    <message>
        <source>Address of the model server</source>
        <translation>大模型服务的地址</translation>
    </message>
    <message>
        <source>http://127.0.0.1:11434/v1</source>
        <translation>http://127.0.0.1:11434/v1</translation>
    </message>
    <message>
        <source>Mod&amp;el</source>
        <translation>模型(&amp;E)</translation>
    </message>
    <message>
        <source>Model that translates</source>
        <translation>用于翻译的模型</translation>
    </message>
    <message>
        <source>API &amp;key (optional)</source>
        <translation>API 密钥（可选）(&amp;K)</translation>
    </message>
    <message>
        <source>API key of the model server</source>
        <translation>大模型服务的 API 密钥</translation>
    </message>
    <message>
        <source>Asking the server for its models...</source>
        <translation>正在向服务器查询模型...</translation>
    </message>
    <message>
        <source>The server did not list its models: %1 Type the model's name.</source>
        <translation>服务器未列出其模型：%1 请输入模型名称。</translation>
    </message>
    <message>
        <source>The server lists no models: type the model's name.</source>
        <translation>服务器没有列出任何模型：请输入模型名称。</translation>
    </message>
    <message>
        <source>Choose one of the models the server lists, or type another name.</source>
        <translation>请选择服务器列出的模型，或输入其他名称。</translation>
    </message>
    <message>
        <source>Texts longer than %L1 characters go to the server in pieces, cut at paragraph or sentence ends. A server on this computer (Ollama, llama.cpp, LM Studio, vLLM) needs no key.</source>
        <translation>超过 %L1 个字符的文本会在段落或句子结尾处分段发送到服务器。本机上的服务器（Ollama、llama.cpp、LM Studio、vLLM）无需密钥。</translation>
    </message>
    <message>
        <source>&amp;MyMemory (no account needed)</source>
        <translation>MyMemory（无需账号）(&amp;M)</translation>
    </message>
    <message>
        <source>Model servers found on this computer</source>
        <translation>在本机找到的大模型服务</translation>
    </message>
    <message>
        <source>Looking for model servers on this computer...</source>
        <translation>正在查找本机上的大模型服务……</translation>
    </message>
    <message>
        <source>No model server answers at its usual address on this computer (%1).</source>
        <translation>本机上没有大模型服务在其常用地址应答（%1）。</translation>
    </message>
    <message>
        <source>%1 with the model %2 at %3</source>
        <translation>%1（模型 %2，地址 %3）</translation>
    </message>
    <message>
        <source>Found on this computer: %1.</source>
        <translation>在本机找到：%1。</translation>
    </message>
</context>
<context>
    <name>WindowHistory</name>
    <message>
        <source>&amp;History...</source>
        <translation>历史记录(&amp;H)...</translation>
    </message>
    <message>
        <source>The translations made, found again by their words, and the word book (Ctrl+H)</source>
        <translation>翻译过的内容，可按词语查找，以及生词本（Ctrl+H）</translation>
    </message>
    <message>
        <source>The history's limit in the settings file (Limit=%1) cannot be read: no entries are removed until it is a whole number.</source>
        <translation>设置文件中的历史记录上限（Limit=%1）无法读取：改为整数之前不删除任何记录。</translation>
    </message>
</context>
</TS>
