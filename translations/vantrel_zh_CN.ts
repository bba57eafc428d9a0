<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Vantrel</name>
    <message>
        <source>no group or entry is named &quot;%1&quot;</source>
        <translation>没有名为“%1”的分组或项目</translation>
    </message>
    <message>
        <source>no group is named &quot;%1&quot;</source>
        <translation>没有名为“%1”的分组</translation>
    </message>
    <message>
        <source>no entry is named &quot;%1&quot;</source>
        <translation>没有名为“%1”的项目</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no general, bank or trade entry</source>
        <translation>“%1”不是普通类、银行类或交易类项目</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no general entry: only those hold account lists</source>
        <translation>“%1”不是普通类项目：只有普通类项目有帐号列表</translation>
    </message>
    <message>
        <source>cannot read standard input</source>
        <translation>无法读取标准输入</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>ini takes FILE and get, set, sections, keys or erase with their arguments; try --help</source>
        <translation>ini 的用法是 FILE 加 get、set、sections、keys 或 erase 及其参数；请看 --help</translation>
    </message>
    <message>
        <source>Passphrase: </source>
        <translation>口令：</translation>
    </message>
    <message>
        <source>The passphrase again: </source>
        <translation>再输入一次口令：</translation>
    </message>
    <message>
        <source>the two passphrases differ; nothing was written</source>
        <translation>两次输入的口令不一致，未写入任何文件</translation>
    </message>
    <message>
        <source>the passphrase is empty</source>
        <translation>口令为空</translation>
    </message>
    <message>
        <source>key %1: added</source>
        <translation>密钥 %1：已添加</translation>
    </message>
    <message>
        <source>key %1: already in the key ring</source>
        <translation>密钥 %1：密钥环中已有</translation>
    </message>
    <message>
        <source>%1 key(s) written to %2</source>
        <translation>已将 %1 个密钥写入 %2</translation>
    </message>
    <message>
        <source>there is no folder %1</source>
        <translation>目录 %1 不存在</translation>
    </message>
    <message>
        <source>%1 file(s) and %2 key(s) written to %3</source>
        <translation>已将 %1 个文件和 %2 个密钥写入 %3</translation>
    </message>
    <message>
        <source>the key %1 is not in the key ring; the passwords it protects will not read after a restore</source>
        <translation>密钥 %1 不在密钥环中；恢复后，它保护的密码将无法读取</translation>
    </message>
    <message>
        <source>%1 is not empty; restore into an empty folder</source>
        <translation>%1 不是空目录；请恢复到空目录中</translation>
    </message>
    <message>
        <source>%1 file(s) restored to %2; %3 key(s) in the key ring</source>
        <translation>已将 %1 个文件恢复到 %2；%3 个密钥已在密钥环中</translation>
    </message>
    <message>
        <source>Reads and changes a Vantrel data folder. Exit code 0: done; 1: refused by a rule of the store (its message on standard error) or, for check, something found; 2: an error.

</source>
        <translation>读取和修改 Vantrel 的数据目录。退出码 0：完成；1：被资料规则拒绝（原因见标准错误输出），或 check 发现了问题；2：出错。

</translation>
    </message>
    <message>
        <source>Reading:
  tree                        the groups and entries as JSON
  show NAME                   one entry as JSON (--show-protected: passwords too)
  check                       what is wrong with the data folder; exit code 1 when anything is
  export ENTRY FILE           a general entry&apos;s rows as &quot;----&quot; lines (mode 0600; - for
                              standard output)
  export-csv FILE             every entry as CSV in KeePassXC&apos;s columns (mode 0600; - for
                              standard output)
  where                       the data folder in use
  backups                     the daily backups in Backup/, newest first: name, tab, entries
</source>
        <translation>读取：
  tree                        以 JSON 列出分组和项目
  show NAME                   以 JSON 显示一个项目（加 --show-protected 同时显示密码）
  check                       检查数据目录的问题；发现问题时退出码为 1
  export ENTRY FILE           把普通类项目的各行导出为“----”格式（文件权限 0600；
                              FILE 为 - 时输出到标准输出）
  export-csv FILE             把所有项目导出为 KeePassXC 格式的 CSV（文件权限 0600；
                              FILE 为 - 时输出到标准输出）
  where                       显示正在使用的数据目录
  backups                     列出 Backup/ 中的每日备份，新的在前：名称、制表符、项目数
</translation>
    </message>
    <message>
        <source>Changing (refused with exit code 2 while another program, such as the window, has the folder):
  add-group NAME              a new last group
  add-entry GROUP NAME --type site|bank|general|trade
                              a new, empty entry at the end of GROUP
  set ENTRY KEY [VALUE]       one of a site entry&apos;s 13 keys; without VALUE, standard input
                              (one final line break removed); passwords only so
  add-record ENTRY            a record from a JSON object on standard input, keys as show
                              prints them, e.g. {&quot;名称&quot;: &quot;QQ号&quot;, &quot;帐号&quot;: &quot;10001&quot;, &quot;密码&quot;: &quot;pw&quot;}
  rm-record ENTRY INDEX       the record at INDEX (from 0, in list order)
  memo ENTRY                  the memo, from standard input (empty input clears it)
  rename NAME NEW             a group or an entry
  rm NAME                     an entry, or a group with all its entries
  move NAME --before OTHER    an entry before an entry, a group before a group
  move NAME --into GROUP      an entry to the end of GROUP
  import ENTRY FILE [--with-name]
                              &quot;----&quot; lines (account----password, or with --with-name
                              account----password----name) appended to a general entry
  restore DATE                the backup DATE (as backups lists it) in place of Config.ini and
                              Config/; the present state is kept as a backup first
</source>
        <translation>修改（另一个程序，例如主窗口，正在使用该目录时拒绝，退出码为 2）：
  add-group NAME              在最后新建一个分组
  add-entry GROUP NAME --type site|bank|general|trade
                              在 GROUP 末尾新建一个空项目
  set ENTRY KEY [VALUE]       设置站点类项目 13 个键中的一个；不给 VALUE 时从标准输入读取
                              （去掉末尾一个换行）；密码只能这样输入
  add-record ENTRY            从标准输入读取一个 JSON 对象作为一条记录，键名与 show 的输出相同，
                              例如 {&quot;名称&quot;: &quot;QQ号&quot;, &quot;帐号&quot;: &quot;10001&quot;, &quot;密码&quot;: &quot;pw&quot;}
  rm-record ENTRY INDEX       删除第 INDEX 条记录（从 0 起，按列表顺序）
  memo ENTRY                  从标准输入读取备注（输入为空则清空备注）
  rename NAME NEW             重命名分组或项目
  rm NAME                     删除项目，或删除分组及其全部项目
  move NAME --before OTHER    把项目移到另一项目之前，或把分组移到另一分组之前
  move NAME --into GROUP      把项目移到 GROUP 末尾
  import ENTRY FILE [--with-name]
                              把“----”格式的行（帐号----密码，加 --with-name 时为
                              帐号----密码----名称）追加到普通类项目
  restore DATE                用备份 DATE（名称同 backups 所列）替换 Config.ini 和 Config/；
                              现有资料先另存为一个备份
</translation>
    </message>
    <message>
        <source>Any profile file:
  ini FILE get SECTION KEY [DEFAULT] | set SECTION KEY VALUE | sections | keys SECTION
      | erase SECTION [KEY]</source>
        <translation>任意 INI 文件：
  ini FILE get SECTION KEY [DEFAULT] | set SECTION KEY VALUE | sections | keys SECTION
      | erase SECTION [KEY]</translation>
    </message>
    <message>
        <source>the passwords of this folder are protected with the key %1, which is not in the key folder %2; restore it first (vantrel-cli key import FILE, or the window&apos;s 主菜单 &gt; 恢复密钥…). Nothing was changed.</source>
        <translation>本目录的密码由密钥 %1 保护，但密钥目录 %2 中没有它；请先恢复密钥（vantrel-cli key import FILE，或主窗口的 主菜单 &gt; 恢复密钥…）。未做任何修改。</translation>
    </message>
    <message>
        <source>no command given; try --help</source>
        <translation>没有给出命令；请看 --help</translation>
    </message>
    <message>
        <source>unknown command or wrong arguments: %1; try --help</source>
        <translation>未知命令或参数有误：%1；请看 --help</translation>
    </message>
    <message>
        <source>The folder that holds Config.ini (default: this program&apos;s folder for a portable copy, the user&apos;s data folder for an installed one; see where).</source>
        <translation>存放 Config.ini 的目录（默认：便携版为程序所在目录，安装版为用户的数据目录；见 where）。</translation>
    </message>
    <message>
        <source>show: print passwords instead of ******.</source>
        <translation>show：显示密码，而不是 ******。</translation>
    </message>
    <message>
        <source>add-entry: the entry&apos;s type.</source>
        <translation>add-entry：项目的类型。</translation>
    </message>
    <message>
        <source>move: the node to go before.</source>
        <translation>move：移到这个节点之前。</translation>
    </message>
    <message>
        <source>move: the group to go into.</source>
        <translation>move：移入这个分组。</translation>
    </message>
    <message>
        <source>import: lines carry a name after the password.</source>
        <translation>import：每行在密码后面还有名称。</translation>
    </message>
    <message>
        <source>One of the commands above.</source>
        <translation>上面列出的命令之一。</translation>
    </message>
    <message>
        <source>the %1 of &quot;%2&quot; cannot be decrypted</source>
        <translation>“%2”的%1无法解密</translation>
    </message>
    <message>
        <source>the %1 of &quot;%2&quot; cannot be decrypted; the CSV file holds it as stored</source>
        <translation>“%2”的%1无法解密；CSV 文件中保留其存储原样</translation>
    </message>
    <message>
        <source>key %1: missing from the key ring in %2</source>
        <translation>密钥 %1：%2 的密钥环中没有</translation>
    </message>
    <message>
        <source>--type must be site, bank, general or trade</source>
        <translation>--type 只能是 site、bank、general 或 trade</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no entry type the store can save</source>
        <translation>“%1”的项目类型无法保存</translation>
    </message>
    <message>
        <source>a site entry has no key &quot;%1&quot;; its keys are %2</source>
        <translation>站点类项目没有键“%1”；可用的键是 %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no site entry; list entries take add-record</source>
        <translation>“%1”不是站点类项目；列表类项目请用 add-record</translation>
    </message>
    <message>
        <source>%1 is a password: give it on standard input, never as an argument</source>
        <translation>%1 是密码：请从标准输入给出，不要写在命令行参数里</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no record %2; it has %3</source>
        <translation>“%1”没有第 %2 条记录；它共有 %3 条</translation>
    </message>
    <message>
        <source>move takes one of --before OTHER and --into GROUP</source>
        <translation>move 需要 --before OTHER 或 --into GROUP 二者之一</translation>
    </message>
    <message>
        <source>a group goes only before a group, an entry before an entry or into a group</source>
        <translation>分组只能移到分组之前，项目只能移到项目之前或移入分组</translation>
    </message>
    <message>
        <source>The record of an unfinished change %1 is damaged; nothing was changed by it</source>
        <translation>未完成修改的记录 %1 已损坏；这次修改没有改动任何文件</translation>
    </message>
    <message>
        <source>Cannot remove file &quot;%1&quot;. %2</source>
        <translation>无法删除文件“%1”：%2</translation>
    </message>
    <message>
        <source>A change of %1 names a file that cannot be recorded; nothing was changed</source>
        <translation>对 %1 的修改涉及无法记录的文件名；未做任何修改</translation>
    </message>
    <message>
        <source>There is no backup &quot;%1&quot;.</source>
        <translation>没有备份“%1”</translation>
    </message>
    <message>
        <source>%1 is neither a plain file nor a folder; the data was not archived</source>
        <translation>%1 既不是普通文件也不是目录；资料没有导出</translation>
    </message>
    <message>
        <source>The data was not archived: %1</source>
        <translation>资料没有导出：%1</translation>
    </message>
    <message>
        <source>%1 already holds data; the archive is unpacked only where there is none</source>
        <translation>%1 中已有资料；全部资料只能解到没有资料的目录</translation>
    </message>
    <message>
        <source>The data is restored in %1, but its keys were not: %2</source>
        <translation>资料已恢复到 %1，但其密钥没有恢复：%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is listed more than once</source>
        <translation>“%1”出现了不止一次</translation>
    </message>
    <message>
        <source>&quot;%1&quot; and &quot;%2&quot; name the same section</source>
        <translation>“%1”和“%2”对应同一个节</translation>
    </message>
    <message>
        <source>section &quot;%1&quot; stands more than once; only the first is read, a later copy holds no keys</source>
        <translation>节“%1”出现了不止一次；只读取第一个，后面的一个没有键</translation>
    </message>
    <message>
        <source>section &quot;%1&quot; stands more than once; only the first is read, a later copy holds: %2</source>
        <translation>节“%1”出现了不止一次；只读取第一个，后面的一个含有：%2</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot; has no section</source>
        <translation>项目“%1”没有对应的节</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot; has no &quot;Img&quot;</source>
        <translation>项目“%1”没有“Img”</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;: %2</source>
        <translation>项目“%1”：%2</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;, record %2: %3</source>
        <translation>项目“%1”第 %2 条记录：%3</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;: its &quot;%2&quot; file &quot;%3&quot; names no file</source>
        <translation>项目“%1”：其“%2”文件“%3”不是有效的文件名</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;: its &quot;%2&quot; file is at %3, outside the data folder: copy it to %4</source>
        <translation>项目“%1”：其“%2”文件位于数据目录之外的 %3，请复制到 %4</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;: its &quot;%2&quot; file %3 is missing</source>
        <translation>项目“%1”：其“%2”文件 %3 不存在</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot;: its &quot;%2&quot; file %3: %4</source>
        <translation>项目“%1”：其“%2”文件 %3：%4</translation>
    </message>
    <message>
        <source>%1 cannot be decrypted</source>
        <translation>%1 无法解密</translation>
    </message>
    <message>
        <source>data file %1 is used by no entry</source>
        <translation>数据文件 %1 没有被任何项目使用</translation>
    </message>
    <message>
        <source>The lock file could not be written.</source>
        <translation>无法写入锁文件</translation>
    </message>
    <message>
        <source>The data files are in use by another program.</source>
        <translation>数据文件正被另一个程序使用。</translation>
    </message>
    <message>
        <source>A line break cannot be stored in a profile file</source>
        <translation>INI 文件中不能保存换行</translation>
    </message>
    <message>
        <source>The file is too large to be read as a profile</source>
        <translation>文件太大，无法作为 INI 文件读取</translation>
    </message>
    <message>
        <source>%1 was left by an interrupted write and could not be removed</source>
        <translation>%1 是中断的写入留下的，无法删除</translation>
    </message>
    <message>
        <source>removed %1, left by an interrupted write</source>
        <translation>已删除中断的写入留下的 %1</translation>
    </message>
    <message>
        <source>finished a change of several files (a restore, an unpacking or a CSV import) that was interrupted after its commit point</source>
        <translation>已完成一次在提交后被中断的多文件修改（恢复、解包或 CSV 导入）</translation>
    </message>
    <message>
        <source>There is no key to back up in %1</source>
        <translation>%1 中没有可备份的密钥</translation>
    </message>
    <message>
        <source>The name cannot be empty.</source>
        <translation>名称不能为空！</translation>
    </message>
    <message>
        <source>The name holds a character that cannot be stored; please choose another.</source>
        <translation>名称含有不能保存的字符，请更换！</translation>
    </message>
    <message>
        <source>The cryptography library could not be started</source>
        <translation>无法启动加密库</translation>
    </message>
    <message>
        <source>There is not enough memory to open the passphrase</source>
        <translation>内存不足，无法处理口令</translation>
    </message>
    <message>
        <source>The %1 is damaged</source>
        <translation>%1已损坏</translation>
    </message>
    <message>
        <source>This is not a %1</source>
        <translation>这不是 %1</translation>
    </message>
    <message>
        <source>The %1 was made by a later version of the program; this one cannot read it</source>
        <translation>%1由更新版本的程序制作，本程序无法读取</translation>
    </message>
    <message>
        <source>The %1 asks for more work to open than this program ever sets; it is damaged or was not made by this program</source>
        <translation>%1要求的解密计算量超出本程序的设定；文件已损坏，或不是本程序制作的</translation>
    </message>
    <message>
        <source>The passphrase does not open this %1, or the file is damaged</source>
        <translation>口令无法打开这个 %1，或者文件已损坏</translation>
    </message>
    <message>
        <source>Vantrel key backup</source>
        <translation>Vantrel 密钥备份</translation>
    </message>
    <message>
        <source>Vantrel data archive</source>
        <translation>Vantrel 全部资料文件</translation>
    </message>
    <message>
        <source>Passwords cannot be protected: %1</source>
        <translation>无法加密密码：%1</translation>
    </message>
    <message>
        <source>the record is not UTF-8 text</source>
        <translation>记录不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>the record is no JSON: %1 at byte %2</source>
        <translation>记录不是有效的 JSON：第 %2 字节处出错（%1）</translation>
    </message>
    <message>
        <source>the record is JSON, but no object of keys and values</source>
        <translation>记录是 JSON，但不是由键和值组成的对象</translation>
    </message>
    <message>
        <source>a record of this entry has no key &quot;%1&quot;</source>
        <translation>这个项目的记录没有键“%1”</translation>
    </message>
    <message>
        <source>the value of &quot;%1&quot; is no string</source>
        <translation>“%1”的值不是字符串</translation>
    </message>
    <message>
        <source>an entry of this type holds no records</source>
        <translation>这种类型的项目没有记录</translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>It is not a folder.</source>
        <translation>不是目录</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>文件或目录不存在</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>不允许此操作</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>文件已存在</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>不是目录</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>是一个目录</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>目录不是空的</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>符号链接层数过多</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>文件名太长</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>超出磁盘配额</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>文件系统是只读的</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>文件太大</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>读写出错</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>打开的文件过多</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>系统中打开的文件过多</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>不能跨文件系统链接</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>设备或资源忙</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>文件正在被执行</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>文件句柄已失效</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>设备不存在</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>设备或地址不存在</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <translation>文件描述符无效</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>管道已断开</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>系统调用被中断</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>参数无效</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>数值超出数据类型的范围</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>资源暂时不可用</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>The key file %1 is not private to this user</source>
        <translation>密钥文件 %1 不是本用户私有的</translation>
    </message>
    <message>
        <source>Cannot create the key file %1: %2</source>
        <translation>无法创建密钥文件 %1：%2</translation>
    </message>
    <message>
        <source>Cannot open the key folder %1: %2</source>
        <translation>无法打开密钥目录 %1：%2</translation>
    </message>
    <message>
        <source>Cannot read the key file %1: %2</source>
        <translation>无法读取密钥文件 %1：%2</translation>
    </message>
    <message>
        <source>The key folder %1 is not private to this user</source>
        <translation>密钥目录 %1 不是本用户私有的</translation>
    </message>
    <message>
        <source>The key file %1 is damaged</source>
        <translation>密钥文件 %1 已损坏</translation>
    </message>
    <message>
        <source>finished adding keys to %1, which was interrupted</source>
        <translation>已完成向 %1 添加密钥（上次被中断）</translation>
    </message>
    <message>
        <source>removed %1, left by an interrupted key install</source>
        <translation>已删除中断的密钥安装留下的 %1</translation>
    </message>
    <message>
        <source>%1 was left by an interrupted key install and could not be removed</source>
        <translation>%1 是中断的密钥安装留下的，无法删除</translation>
    </message>
    <message>
        <source>There is no data folder for the key files</source>
        <translation>没有存放密钥文件的数据目录</translation>
    </message>
    <message>
        <source>There is no memory for the key</source>
        <translation>内存不足，无法存放密钥</translation>
    </message>
    <message>
        <source>There is no key in the key folder %1</source>
        <translation>密钥目录 %1 中没有密钥</translation>
    </message>
    <message>
        <source>The key %1 is damaged</source>
        <translation>密钥 %1 已损坏</translation>
    </message>
    <message>
        <source>The key ring already holds a different key with the id %1; no key was added</source>
        <translation>密钥环中已有另一个编号为 %1 的密钥；没有添加任何密钥</translation>
    </message>
    <message>
        <source>Cannot create the key folder %1: %2</source>
        <translation>无法创建密钥目录 %1：%2</translation>
    </message>
    <message>
        <source>Adding keys to the key folder %1 stopped halfway (%2); it is finished when the key folder is next read</source>
        <translation>向密钥目录 %1 添加密钥中途停止（%2）；下次读取密钥目录时会完成</translation>
    </message>
    <message>
        <source>No key was added to the key folder %1: %2</source>
        <translation>没有向密钥目录 %1 添加任何密钥：%2</translation>
    </message>
    <message>
        <source>beside the program, in the folder it was installed into</source>
        <translation>在程序旁边，即程序安装到的目录中</translation>
    </message>
    <message>
        <source>in $XDG_DATA_HOME/vantrel (by default ~/.local/share/vantrel)</source>
        <translation>在 $XDG_DATA_HOME/vantrel 中（默认为 ~/.local/share/vantrel）</translation>
    </message>
    <message>
        <source>Usage: vantrel [options]
Keeps the logins of servers, web sites, bank cards and shopping sites in named groups,
each with a memo, in a window with a Chinese interface that lives in the tray.

The data (Config.ini and the folder Config/) is kept %1;
the keys that encrypt the passwords in the desktop&apos;s keyring (the Secret Service), or
where none answers in $XDG_DATA_HOME/vantrel; VANTREL_KEY_STORE=file|keyring|auto
chooses. Closing the window hides it in the tray; a second start brings it to the
front. vantrel-cli reads and changes the same data from a terminal.

With a master passphrase (main menu, or vantrel-cli key passphrase) the window
starts locked, and locks on Ctrl+L, after some minutes without input and when the
screen locks. The minutes (10 by default, 0 never) are idleMinutes under [lock] in
$XDG_CONFIG_HOME/vantrel/vantrel.conf (by default ~/.config/vantrel/vantrel.conf).

Options:
  -h, --help     Displays this help.
  -v, --version  Displays version information.
</source>
        <translation>用法：vantrel [选项]
按分组保存服务器、网站、银行卡和购物网站的登录信息，每个项目可附备注；
中文界面，常驻系统托盘。

资料（Config.ini 和 Config/ 目录）保存%1；
加密密码所用的密钥保存在桌面的密钥环（Secret Service）中，没有可响应的密钥环时
保存在 $XDG_DATA_HOME/vantrel 中；用 VANTREL_KEY_STORE=file|keyring|auto 选择。
关闭窗口只是把它隐藏到托盘；再次启动会把窗口调到最前。vantrel-cli 可在终端中读取和修改同样的资料。

设置了主密码（主菜单中，或 vantrel-cli key passphrase）后，窗口启动时即锁定，
并在按 Ctrl+L、一段时间无操作和屏幕锁定时锁定。无操作的分钟数（默认 10，0 表示从不）
是 $XDG_CONFIG_HOME/vantrel/vantrel.conf（默认为 ~/.config/vantrel/vantrel.conf）
中 [lock] 组的 idleMinutes。

选项：
  -h, --help     显示本帮助。
  -v, --version  显示版本信息。
</translation>
    </message>
    <message>
        <source>standard input is neither UTF-8 nor GBK text throughout; nothing was changed</source>
        <translation>标准输入不全是 UTF-8 或 GBK 文本；未做任何修改</translation>
    </message>
    <message>
        <source>%1 holds a password, which ini would store in the clear: use set ENTRY KEY (standard input) or add-record. Nothing was changed.</source>
        <translation>%1 存放密码，ini 会把它明文保存：请用 set ENTRY KEY（从标准输入）或 add-record。未做任何修改。</translation>
    </message>
    <message>
        <source>Take over the lock a program on another computer left, when none there has the folder open.</source>
        <translation>接管另一台电脑上的程序留下的锁（确认那台电脑上已没有程序打开该目录时使用）。</translation>
    </message>
    <message>
        <source>there is not enough memory for this command</source>
        <translation>内存不足，无法执行这个命令</translation>
    </message>
    <message>
        <source>%1 is inside the data folder %2; export to a file elsewhere. Nothing was written.</source>
        <translation>%1 位于数据目录 %2 之内；请导出到别处的文件。未写入任何文件。</translation>
    </message>
    <message>
        <source>Of the entry &quot;%1&quot;, %2 was written before this failure; the rest was not saved.</source>
        <translation>项目“%1”在出错之前已写入 %2；其余部分没有保存。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; shared its &quot;%2&quot; file %3 with another entry; it now has a file of its own, %4</source>
        <translation>“%1”的“%2”文件 %3 与另一个项目共用；现已改用它自己的文件 %4</translation>
    </message>
    <message>
        <source>the catalogue is UTF-8 text with a byte-order mark; it is written so</source>
        <translation>目录文件是带字节顺序标记的 UTF-8 文本；写入时保持这种编码</translation>
    </message>
    <message>
        <source>the catalogue is UTF-16 text; it is written so</source>
        <translation>目录文件是 UTF-16 文本；写入时保持这种编码</translation>
    </message>
    <message>
        <source>the line &quot;%1&quot; opens a section header without its &quot;]&quot;: it is no header, and the keys after it read as the section&apos;s before it</source>
        <translation>行“%1”是缺少“]”的节标题：它不算标题，其后的键被读作前一个节的键</translation>
    </message>
    <message>
        <source>the data-file counter &quot;%1&quot; is out of range; new data files are numbered from the files that exist</source>
        <translation>数据文件计数“%1”超出范围；新数据文件按现有文件编号</translation>
    </message>
    <message>
        <source>section &quot;%1&quot; is listed by no group; it holds: %2</source>
        <translation>节“%1”不属于任何分组；其中有：%2</translation>
    </message>
    <message>
        <source>group &quot;%1&quot; bears the name of the store&apos;s own section &quot;%2&quot; and cannot hold entries; rename it</source>
        <translation>分组“%1”与资料自用的节“%2”同名，不能存放项目；请重命名</translation>
    </message>
    <message>
        <source>data file %1 is used by more than one entry: %2; the next save of each gives it a file of its own</source>
        <translation>数据文件 %1 被多个项目共用：%2；各项目下次保存时会改用自己的文件</translation>
    </message>
    <message>
        <source>the lock file %1: %2; remove it, or no program can write the folder</source>
        <translation>锁文件 %1：%2；请删除它，否则任何程序都不能写入该目录</translation>
    </message>
    <message>
        <source>backup %1 is dated after today (the clock was set ahead); it is pruned by when it was made</source>
        <translation>备份 %1 的日期晚于今天（时钟曾被调快）；清理备份时按其实际制作时间处理</translation>
    </message>
    <message>
        <source>The lock file %1 is not a regular file (%2); remove it to write the folder.</source>
        <translation>锁文件 %1 不是普通文件（%2）；删除它后才能写入该目录。</translation>
    </message>
    <message>
        <source>The data files are in use by a program on the computer %1, or were when the folder was copied from there. If no program there has this folder open, take the lock over (vantrel-cli --break-lock).</source>
        <translation>数据文件正被电脑 %1 上的程序使用，或从那里复制时正被使用。若那台电脑上已没有程序打开此目录，请接管锁（vantrel-cli --break-lock）。</translation>
    </message>
    <message>
        <source>The section name &quot;%1&quot; does not read back as written</source>
        <translation>节名“%1”写入后无法按原样读回</translation>
    </message>
    <message>
        <source>The key name &quot;%1&quot; does not read back as written</source>
        <translation>键名“%1”写入后无法按原样读回</translation>
    </message>
    <message>
        <source>The line &quot;%1&quot; in section &quot;%2&quot; is a section header without its &quot;]&quot;; mend it before this section is written</source>
        <translation>节“%2”中的行“%1”是缺少“]”的节标题；请先修正，才能写入这个节</translation>
    </message>
    <message>
        <source>the record escapes half of a surrogate pair alone, which is no text</source>
        <translation>记录中单独转义了半个代理对，不是有效文本</translation>
    </message>
    <message>
        <source>The group &quot;%1&quot; bears the name of a section the store keeps for itself and cannot hold entries; rename the group first</source>
        <translation>分组“%1”与资料自用的节同名，不能存放项目；请先重命名该分组</translation>
    </message>
    <message>
        <source>The key file %1 is not private to this user (mode %2, owner %3): make it private (chmod 600) and its owner this user</source>
        <translation>密钥文件 %1 不是本用户私有的（权限 %2，所有者 %3）：请把它设为私有（chmod 600），并让本用户成为所有者</translation>
    </message>
    <message>
        <source>%1; it is left out of the key ring</source>
        <translation>%1；它没有加入密钥环</translation>
    </message>
    <message>
        <source>The key folder %1 holds only keys from elsewhere, and none of this user&apos;s own</source>
        <translation>密钥目录 %1 中只有从别处导入的密钥，没有本用户自己的密钥</translation>
    </message>
    <message>
        <source>Moving in, and passwords:
  import-csv FILE [--group NAME]
                              a CSV export of KeePassXC, Bitwarden, Chrome, Edge, Firefox or
                              Vantrel, as new groups (rows without a group into NAME, default
                              导入); exit code 1 when rows were left out, as listed
  check --passwords           weak, reused and empty passwords, by where they are
  generate [--length N] [--no-symbols] [--no-digits] [--no-upper] [--no-lower]
           [--no-lookalikes] [--words N]
                              a new password (20 characters of every kind unless told), or a
                              passphrase of N words
</source>
        <translation>迁入与密码：
  import-csv FILE [--group NAME]
                              把 KeePassXC、Bitwarden、Chrome、Edge、Firefox 或 Vantrel
                              导出的 CSV 导入为新分组（没有分组的行放入 NAME，默认为
                              导入）；有行未能导入时退出码为 1，并列出这些行
  check --passwords           按位置列出弱密码、重复使用的密码和空密码
  generate [--length N] [--no-symbols] [--no-digits] [--no-upper] [--no-lower]
           [--no-lookalikes] [--words N]
                              生成一个新密码（默认 20 个字符，包含各类字符），或由 N 个
                              单词组成的口令
</translation>
    </message>
    <message>
        <source>import-csv: the group of rows that name none.</source>
        <translation>import-csv：没有分组的行放入这个分组。</translation>
    </message>
    <message>
        <source>check: weak, reused and empty passwords.</source>
        <translation>check：检查弱密码、重复使用的密码和空密码。</translation>
    </message>
    <message>
        <source>generate: the length.</source>
        <translation>generate：密码长度。</translation>
    </message>
    <message>
        <source>generate: a passphrase of N words.</source>
        <translation>generate：生成由 N 个单词组成的口令。</translation>
    </message>
    <message>
        <source>generate: no capital letters.</source>
        <translation>generate：不用大写字母。</translation>
    </message>
    <message>
        <source>generate: no small letters.</source>
        <translation>generate：不用小写字母。</translation>
    </message>
    <message>
        <source>generate: no digits.</source>
        <translation>generate：不用数字。</translation>
    </message>
    <message>
        <source>generate: no symbols.</source>
        <translation>generate：不用符号。</translation>
    </message>
    <message>
        <source>generate: none of 0 O 1 l I |.</source>
        <translation>generate：不用 0 O 1 l I | 这些易混淆的字符。</translation>
    </message>
    <message>
        <source>%1 takes a number from 1 to 1000</source>
        <translation>%1 需要 1 到 1000 之间的数字</translation>
    </message>
    <message>
        <source>weak</source>
        <translation>弱</translation>
    </message>
    <message>
        <source>reused</source>
        <translation>重复使用</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>%1: %2 (%3)</source>
        <translation>%1：%2（%3）</translation>
    </message>
    <message>
        <source>%1 passwords cannot be decrypted with this user&apos;s keys and were not checked</source>
        <translation>有 %1 个密码无法用本用户的密钥解密，没有检查</translation>
    </message>
    <message>
        <source>%1 passwords checked, %2 places found</source>
        <translation>检查了 %1 个密码，发现 %2 处问题</translation>
    </message>
    <message>
        <source>%1 rows of %2&apos;s export imported</source>
        <translation>已导入 %2 导出的 %1 行</translation>
    </message>
    <message>
        <source>group &quot;%1&quot;: %2</source>
        <translation>分组“%1”：%2</translation>
    </message>
    <message>
        <source>Not imported:</source>
        <translation>未导入：</translation>
    </message>
    <message>
        <source>The first line of the file names no columns that a known program writes. These are known:
%1</source>
        <translation>文件第一行的列名不属于任何已知程序。已知的有：
%1</translation>
    </message>
    <message>
        <source>its password holds a line break, which a password field cannot hold</source>
        <translation>其密码含有换行，密码字段无法保存换行</translation>
    </message>
    <message>
        <source>it holds a NUL character, which cannot be stored</source>
        <translation>含有 NUL 字符，无法保存</translation>
    </message>
    <message>
        <source>it holds nothing that can be imported</source>
        <translation>没有可导入的内容</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>row %1 (%2)</source>
        <translation>第 %1 行（%2）</translation>
    </message>
    <message>
        <source>The quoted field that begins on line %1 is never closed; nothing was imported</source>
        <translation>从第 %1 行开始的带引号字段没有结束；未导入任何内容</translation>
    </message>
    <message>
        <source>row %1: it has %2 fields where the first line names %3</source>
        <translation>第 %1 行：有 %2 个字段，而第一行列出了 %3 个</translation>
    </message>
    <message>
        <source>The passwords of this folder are protected with the key %1, which is not in the key folder %2; restore it first. Nothing was imported.</source>
        <translation>本目录的密码由密钥 %1 保护，但密钥目录 %2 中没有它；请先恢复密钥。未导入任何内容。</translation>
    </message>
    <message>
        <source>The random number generator could not be started</source>
        <translation>无法启动随机数生成器</translation>
    </message>
    <message>
        <source>Choose at least one kind of character.</source>
        <translation>请至少选择一类字符。</translation>
    </message>
    <message>
        <source>A password of %1 kinds of character needs at least %1 characters.</source>
        <translation>包含 %1 类字符的密码至少需要 %1 个字符。</translation>
    </message>
    <message>
        <source>A passphrase needs at least one word.</source>
        <translation>口令至少需要一个单词。</translation>
    </message>
    <message>
        <source>The word list is missing from this program</source>
        <translation>本程序缺少单词表</translation>
    </message>
    <message>
        <source>keys are kept in the system keyring</source>
        <translation>密钥保存在系统密钥环中</translation>
    </message>
    <message>
        <source>keys are kept in files in %1, since %2: anyone with a copy of them reads the passwords</source>
        <translation>密钥以文件保存在 %1 中，因为%2：任何人拿到这些文件的副本都能读出密码</translation>
    </message>
    <message>
        <source>keys are kept in files in %1, as VANTREL_KEY_STORE=file asks</source>
        <translation>密钥按 VANTREL_KEY_STORE=file 的设置以文件保存在 %1 中</translation>
    </message>
    <message>
        <source>%1  made %2  kept in %3</source>
        <translation>%1  生成于 %2  保存在%3</translation>
    </message>
    <message>
        <source>%1 key(s)</source>
        <translation>%1 个密钥</translation>
    </message>
    <message>
        <source>key %1: in the key ring, kept in %2</source>
        <translation>密钥 %1：在密钥环中，保存在%2</translation>
    </message>
    <message>
        <source>Cannot remove the key file %1: %2</source>
        <translation>无法删除密钥文件 %1：%2</translation>
    </message>
    <message>
        <source>%1, a copy of a key that is now kept elsewhere, could not be removed; it is removed at the next start</source>
        <translation>%1 是已移到别处保存的密钥的副本，无法删除；下次启动时会删除</translation>
    </message>
    <message>
        <source>The system keyring refused %1: %2</source>
        <translation>系统密钥环未能%1：%2</translation>
    </message>
    <message>
        <source>The system keyring did not answer within %1 seconds</source>
        <translation>系统密钥环在 %1 秒内没有响应</translation>
    </message>
    <message>
        <source>the system keyring</source>
        <translation>系统密钥环中</translation>
    </message>
    <message>
        <source>to give the keys</source>
        <translation>交出密钥</translation>
    </message>
    <message>
        <source>The system keyring stays locked: it was not unlocked, or the unlocking was cancelled</source>
        <translation>系统密钥环仍处于锁定状态：没有解锁，或解锁被取消</translation>
    </message>
    <message>
        <source>The system keyring did not give the key %1</source>
        <translation>系统密钥环没有交出密钥 %1</translation>
    </message>
    <message>
        <source>The system keyring gave back another key than the key %1 it was given</source>
        <translation>系统密钥环读回的密钥与存入的密钥 %1 不同</translation>
    </message>
    <message>
        <source>Vantrel key %1</source>
        <translation>Vantrel 密钥 %1</translation>
    </message>
    <message>
        <source>to keep the key %1</source>
        <translation>保存密钥 %1</translation>
    </message>
    <message>
        <source>to give the key %1</source>
        <translation>交出密钥 %1</translation>
    </message>
    <message>
        <source>to remove the key %1</source>
        <translation>删除密钥 %1</translation>
    </message>
    <message>
        <source>VANTREL_KEY_STORE is &quot;%1&quot;; it may be file, keyring or auto</source>
        <translation>VANTREL_KEY_STORE 的值为“%1”；只能是 file、keyring 或 auto</translation>
    </message>
    <message>
        <source>The key ring is still being read</source>
        <translation>仍在读取密钥环</translation>
    </message>
    <message>
        <source>the key %1 stays in the file %2, not in the system keyring: %3</source>
        <translation>密钥 %1 仍保存在文件 %2 中，没有移入系统密钥环：%3</translation>
    </message>
    <message>
        <source>moved the key %1 from the file %2 into the system keyring</source>
        <translation>已把密钥 %1 从文件 %2 移入系统密钥环</translation>
    </message>
    <message>
        <source>%1; the keys it holds may not all read, and no key is written until it gives them all</source>
        <translation>%1；它保存的密钥可能没有全部读出，在它全部交出之前不会写入任何密钥</translation>
    </message>
    <message>
        <source>VANTREL_KEY_STORE is keyring, but no Secret Service answers: %1</source>
        <translation>VANTREL_KEY_STORE 为 keyring，但没有可响应的 Secret Service：%1</translation>
    </message>
    <message>
        <source>no Secret Service answers (%1)</source>
        <translation>没有可响应的 Secret Service（%1）</translation>
    </message>
    <message>
        <source>No key was added: %1</source>
        <translation>没有添加任何密钥：%1</translation>
    </message>
    <message>
        <source>No key was added: the system keyring no longer answers (%1)</source>
        <translation>没有添加任何密钥：系统密钥环不再响应（%1）</translation>
    </message>
    <message>
        <source>to open its default collection</source>
        <translation>打开默认集合</translation>
    </message>
    <message>
        <source>to unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>the key ring is sealed with a master passphrase</source>
        <translation>密钥环已用主密码封存</translation>
    </message>
    <message>
        <source>no master passphrase is set; nothing was changed</source>
        <translation>未设置主密码，未作任何改动</translation>
    </message>
    <message>
        <source>Current master passphrase: </source>
        <translation>当前主密码：</translation>
    </message>
    <message>
        <source>the master passphrase is removed; the keys are kept unsealed</source>
        <translation>已删除主密码；密钥不再以主密码封存</translation>
    </message>
    <message>
        <source>the master passphrase is changed</source>
        <translation>已更改主密码</translation>
    </message>
    <message>
        <source>the master passphrase is set</source>
        <translation>已设置主密码</translation>
    </message>
    <message>
        <source>key takes list, export FILE, import FILE or passphrase [--remove]; try --help</source>
        <translation>key 的用法是 list、export FILE、import FILE 或 passphrase [--remove]；请看 --help</translation>
    </message>
    <message>
        <source>Keys and moving the data (a passphrase is read from the terminal without echo, or from the first
line of standard input when that is not a terminal):
  key list                    the keys of this user&apos;s key ring
  key export FILE             the key ring, sealed with a passphrase (mode 0600)
  key import FILE             adds the keys of such a file to the key ring
  key passphrase [--remove]   sets or changes the master passphrase that seals the key ring (the
                              new one asked twice), or removes it; with one set, every command
                              that uses the keys first asks for it
  backup FILE                 Config.ini, Config/ and the keys their passwords need, sealed
  restore FILE DIR            unpacks such a file into the empty folder DIR, keys to the ring
</source>
        <translation>密钥与资料迁移（口令从终端读取，不回显；标准输入不是终端时读取其第一行）：
  key list                    列出本用户密钥环中的密钥
  key export FILE             把密钥环用口令加密写入文件（文件权限 0600）
  key import FILE             把这种文件中的密钥加入密钥环
  key passphrase [--remove]   设置或更改封存密钥环的主密码（新主密码输入两次），或删除主密码；
                              设置后，每个用到密钥的命令都先询问主密码
  backup FILE                 把 Config.ini、Config/ 及其密码所需的密钥加密写入文件
  restore FILE DIR            把这种文件解到空目录 DIR 中，密钥加入密钥环
</translation>
    </message>
    <message>
        <source>key passphrase: remove the master passphrase.</source>
        <translation>key passphrase：删除主密码。</translation>
    </message>
    <message>
        <source>New master passphrase: </source>
        <translation>新主密码：</translation>
    </message>
    <message>
        <source>The new master passphrase again: </source>
        <translation>再输入一次新主密码：</translation>
    </message>
    <message>
        <source>Master passphrase: </source>
        <translation>主密码：</translation>
    </message>
    <message>
        <source>the key ring is sealed with a master passphrase, and none was given; nothing was changed</source>
        <translation>密钥环已用主密码封存，但未输入主密码；未作任何改动</translation>
    </message>
    <message>
        <source>the master passphrase does not open the key ring; nothing was changed</source>
        <translation>主密码无法打开密钥环；未作任何改动</translation>
    </message>
    <message>
        <source>key %1: not checked, the key ring is sealed</source>
        <translation>密钥 %1：未检查，密钥环已封存</translation>
    </message>
    <message>
        <source>Another program changed the key ring meanwhile; nothing was changed. Lock it and open it again</source>
        <translation>其间另一个程序改动了密钥环；未作任何改动。请锁定后重新解锁</translation>
    </message>
    <message>
        <source>key ring sealed with the master passphrase</source>
        <translation>以主密码封存的密钥环</translation>
    </message>
    <message>
        <source>to give the sealed key ring</source>
        <translation>交出封存的密钥环</translation>
    </message>
    <message>
        <source>Vantrel key ring, sealed with the master passphrase</source>
        <translation>Vantrel 密钥环（以主密码封存）</translation>
    </message>
    <message>
        <source>to keep the sealed key ring</source>
        <translation>保存封存的密钥环</translation>
    </message>
    <message>
        <source>The system keyring gave back another sealed key ring than it was given</source>
        <translation>系统密钥环交回的封存密钥环与存入的不同</translation>
    </message>
    <message>
        <source>to remove the sealed key ring</source>
        <translation>删除封存的密钥环</translation>
    </message>
    <message>
        <source>The key ring is locked with a master passphrase; unlock it first</source>
        <translation>密钥环已用主密码锁定，请先解锁</translation>
    </message>
    <message>
        <source>the sealed key ring in the file %1 stays: the system keyring holds another one</source>
        <translation>文件 %1 中的封存密钥环保留原处：系统密钥环中已有另一个</translation>
    </message>
    <message>
        <source>the sealed key ring stays in the file %1, not in the system keyring: %2</source>
        <translation>封存的密钥环仍在文件 %1 中，未移入系统密钥环：%2</translation>
    </message>
    <message>
        <source>moved the sealed key ring from the file %1 into the system keyring</source>
        <translation>已把封存的密钥环从文件 %1 移入系统密钥环</translation>
    </message>
    <message>
        <source>the system keyring, sealed with the master passphrase</source>
        <translation>系统密钥环中（以主密码封存）</translation>
    </message>
    <message>
        <source>%1, sealed with the master passphrase</source>
        <translation>%1（以主密码封存）</translation>
    </message>
    <message>
        <source>The system keyring no longer answers (%1)</source>
        <translation>系统密钥环不再应答（%1）</translation>
    </message>
    <message>
        <source>keys kept unsealed beside the sealed key ring joined it</source>
        <translation>封存密钥环之外未封存的密钥已并入其中</translation>
    </message>
    <message>
        <source>keys kept unsealed beside the sealed key ring stay so: %1</source>
        <translation>封存密钥环之外未封存的密钥仍未封存：%1</translation>
    </message>
    <message>
        <source>an unsealed copy of a key of the sealed key ring stays, until the ring is next opened: %1</source>
        <translation>封存密钥环中某个密钥的未封存副本仍在，下次解锁密钥环时删除：%1</translation>
    </message>
    <message>
        <source>The master passphrase is empty</source>
        <translation>主密码为空</translation>
    </message>
    <message>
        <source>The master passphrase was not set: %1</source>
        <translation>未设置主密码：%1</translation>
    </message>
    <message>
        <source>The master passphrase was not removed: %1</source>
        <translation>未删除主密码：%1</translation>
    </message>
    <message>
        <source>there is no session bus: DBUS_SESSION_BUS_ADDRESS and DISPLAY are not set, and no bus socket is in the runtime folder</source>
        <translation>没有会话总线：未设置 DBUS_SESSION_BUS_ADDRESS 和 DISPLAY，运行时文件夹中也没有总线套接字</translation>
    </message>
    <message>
        <source>libsecret could not be loaded: %1</source>
        <translation>无法加载 libsecret：%1</translation>
    </message>
</context>
</TS>
