#include "entry_content.h"

#include "atomic_file.h"
#include "catalogue_keys.h"
#include "regular_file.h"
#include "store_error.h"
#include "text_file.h"
#include "texts.h"
#include "tree_editor.h"

#include <QDir>
#include <QVarLengthArray>
#include <charconv>

namespace vantrel {

namespace {

QStringList keyNames(const QList<FieldKey> &keys)
{
    QStringList names;
    for (const FieldKey &key : keys)
        names.append(key.key);
    return names;
}

// Where a record's value stands among the values of a list: row by row, key by key.
qsizetype slotOf(qsizetype row, qsizetype key, const QList<FieldKey> &keys)
{
    // A slot counts the caption's key too, although SubItems leaves it out. With 4 keys, key 3 of
    // row 2 has slot 2 * 4 + 3 = 11. Reader and writer must number alike, or forms go back to the
    // wrong place.
    return row * keys.size() + key;
}

// The stored form that each password of records gets back, by slot; empty for one to be encrypted.
// Passwords that stand where they were read take theirs first, so an edit elsewhere in the list
// cannot take a form from them; the others, in order, take what is left of their values' forms.
// Nothing when no form was kept: a list without passwords makes no room for them.
QList<QString> keptForms(const QList<EntryRecord> &records, const QList<FieldKey> &keys, StoredForms &forms)
{
    if (forms.isEmpty())
        return {};
    // Slots of captions and plain fields stay empty; they are there so that slotOf can index the
    // list directly.
    QList<QString> kept(records.size() * keys.size());
    // Say 2 keys, with x read at slot 1 and y at slot 3. After a row is inserted on top, x stands
    // at slot 3 and y at slot 5: the first pass finds no form for either, the second hands them
    // out by value alone.
    for (const bool inPlace : {true, false}) {
        for (qsizetype row = 0; row < records.size(); ++row) {
            const QStringList &values = records[row].SubItems;
            for (qsizetype k = 1; k < keys.size() && k - 1 < values.size(); ++k) {
                const qsizetype slot = slotOf(row, k, keys);
                // The last test skips what the first pass has filled, so one password does not use
                // up two forms.
                if (!keys[k].isProtected || values[k - 1].isEmpty() || !kept[slot].isEmpty())
                    continue;
                kept[slot] = inPlace ? forms.takeAt(values[k - 1], slot) : forms.take(values[k - 1]);
            }
        }
    }
    return kept;
}

QByteArrayView rowBytes(const WrittenRows &rows, qsizetype row)
{
    const qsizetype from = row == 0 ? 0 : rows.ends[row - 1];
    return QByteArrayView(rows.bytes).sliced(from, rows.ends[row] - from);
}

// The value on key line `key` of a row's bytes as a save made them: after the line's first "=",
// which no byte of a key's GBK characters is. A stored form is ASCII and never quoted.
QString storedFormIn(QByteArrayView row, qsizetype key)
{
    qsizetype start = 0;
    for (qsizetype line = 0; line <= key; ++line)
        start = row.indexOf("\r\n", start) + 2; // past the header, then the lines before
    const qsizetype end = row.indexOf("\r\n", start);
    const qsizetype value = row.indexOf('=', start) + 1;
    return QString::fromLatin1(row.sliced(value, end - value));
}

// Whether the bytes that earlier holds for the row still stand for record: it is the same record
// at the same place, and none of its passwords is one this user cannot decrypt, which goes back as
// stored.
bool standsAsWritten(const WrittenRows &earlier, qsizetype row, const EntryRecord &record,
                     const QList<FieldKey> &keys, const QSet<QString> &undecryptable)
{
    // Told at once for strings shared with those saved, as the window's are.
    if (row >= earlier.records.size() || earlier.holdsStored[row] || !(earlier.records[row] == record))
        return false;
    if (undecryptable.isEmpty())
        return true;
    for (qsizetype k = 1; k < keys.size() && k - 1 < record.SubItems.size(); ++k) {
        if (keys[k].isProtected && undecryptable.contains(record.SubItems[k - 1]))
            return false;
    }
    return true;
}

} // namespace

// Two captions of the General type have images of their own, matched exactly; other captions and
// types fall back to the type's image. The image is derived on each read, so it follows a renamed
// caption.
int recordImage(EntryType type, const QString &caption)
{
    if (type == EntryType::General) {
        if (caption == u"QQ号")
            return 5;
        if (caption == u"邮箱")
            return 16;
    }
    return imageOf(type);
}

// The fields come back in the order of siteFieldKeys, one for each key, with an empty string for a
// key the entry lacks. WriteSiteFields relies on these positions. Passwords are still in their
// stored form.
SiteFields EntryStore::readStoredSiteFields(const QString &entry) const
{
    const ProfileFile &catalogue = m_catalogue.configIni();
    SiteFields fields;
    for (const FieldKey &key : siteFieldKeys())
        fields.append(catalogue.ReadString(entry, key.key, QString()));
    return fields;
}

// Collects the ids of the keys that the site passwords of the given entries name, each id once. It
// goes through the catalogue's password values in one pass and decrypts nothing.
QStringList EntryStore::siteKeyIds(const QStringList &entries) const
{
    QStringList passwordKeys;
    for (const FieldKey &key : siteFieldKeys()) {
        if (key.isProtected)
            passwordKeys.append(key.key);
    }
    QStringList ids;
    // Nearly every password names a key already found; only the others are looked at closer.
    const auto unknownKey = [&ids](QStringView stored) {
        // The lambda sees ids grow during the pass, so a key stops being of interest as soon as
        // its first site password is found.
        const QStringView id = ProtectedValues::keyIdIn(stored);
        return !id.isEmpty() && !ids.contains(id);
    };
    // Built when the first value gets past unknownKey, so a catalogue whose passwords name no key
    // costs no set.
    std::optional<QSet<IniDocument::FoldedName>> siteEntries;
    const auto isSiteEntry = [&](const QString &section) {
        if (!siteEntries) {
            siteEntries.emplace();
            siteEntries->reserve(entries.size());
            for (const QString &entry : entries)
                siteEntries->insert(IniDocument::FoldedName(entry));
        }
        return siteEntries->contains(IniDocument::FoldedName(section));
    };
    m_catalogue.configIni().document().forEachReadValue(passwordKeys, unknownKey,
                                                        [&](const QString &section, QStringView stored) {
                                                            // The catalogue may have the same keys in sections
                                                            // that are not among the entries asked for; their
                                                            // key ids must not be counted.
                                                            if (isSiteEntry(section))
                                                                ids.append(ProtectedValues::keyIdOf(stored));
                                                        });
    return ids;
}

SiteFields EntryStore::ReadSiteFields(const QString &entry, QSet<QString> *undecryptable) const
{
    SiteFields fields = readStoredSiteFields(entry);
    // Site fields have no caption set apart, so keys and fields line up from index 0, unlike the
    // SubItems of a record.
    forEachProtected(siteFieldKeys(), 0, fields,
                     [&](const FieldKey &, QString &value) { value = reveal(value, undecryptable); });
    return fields;
}

// Decrypts one stored value. One that cannot be read is put into undecryptable in its stored form,
// which storedPassword later looks for to write it back untouched. Callers that don't need this
// pass null.
QString EntryStore::reveal(const QString &stored, QSet<QString> *undecryptable) const
{
    RevealedValue revealed = m_protection.reveal(stored);
    if (!revealed.readable && undecryptable)
        undecryptable->insert(stored);
    return std::move(revealed.text);
}

// The path is empty when the entry names no such file; callers test for that before they open
// anything.
QString EntryStore::dataFilePath(const QString &entry, const QString &key) const
{
    return m_catalogue.resolveStoredPath(m_catalogue.configIni().ReadString(entry, key, QString()));
}

// Hands the records over one at a time in file order, passwords still as stored, so a long list
// need not be held whole.
void EntryStore::readStoredRecords(const QString &entry, EntryType type,
                                   const std::function<void(EntryRecord &&)> &take) const
{
    const QList<FieldKey> &keys = recordKeys(type);
    const QString path = dataFilePath(entry, CatalogueKey::List);
    // A type without record keys must stop here: takeFirst below needs at least one value.
    if (keys.isEmpty() || path.isEmpty())
        return;
    const ProfileFile list(path);
    list.forEachSection(keyNames(keys), [&](const QString &, QStringList &&values) {
        EntryRecord record;
        // The first key is the caption. Taking it off shifts the rest, so key k is found in
        // SubItems[k - 1] from here on, which is why the loops over keys start at 1.
        record.Caption = values.takeFirst();
        record.ImageIndex = recordImage(type, record.Caption);
        record.SubItems = std::move(values);
        take(std::move(record));
    });
}

// Passes on the stored form of the passwords in a list, empty ones left out. It reads just the
// password keys and builds no records, for callers that need neither captions nor plain text.
void EntryStore::readStoredPasswords(const QString &entry, EntryType type,
                                     const std::function<void(const QString &)> &take) const
{
    QStringList passwordKeys;
    for (const FieldKey &key : recordKeys(type)) {
        if (key.isProtected)
            passwordKeys.append(key.key);
    }
    const QString path = dataFilePath(entry, CatalogueKey::List);
    if (passwordKeys.isEmpty() || path.isEmpty())
        return;
    ProfileFile(path).forEachSectionOfKeys(passwordKeys, [&take](const QString &, QStringList &&values) {
        for (const QString &value : values) {
            if (!value.isEmpty())
                take(value);
        }
    });
}

// Wraps readStoredRecords and reveals the passwords of a record before passing it on. A value that
// decrypts goes into storedForms with its slot; one that doesn't goes into undecryptable instead.
// Both pointers may be null.
void EntryStore::ReadRecordList(const QString &entry, EntryType type,
                                const std::function<void(EntryRecord &&)> &take, QSet<QString> *undecryptable,
                                StoredForms *storedForms) const
{
    const QList<FieldKey> &keys = recordKeys(type);
    qsizetype row = 0;
    readStoredRecords(entry, type, [&](EntryRecord &&record) {
        for (qsizetype k = 1; k < keys.size() && k - 1 < record.SubItems.size(); ++k) {
            QString &value = record.SubItems[k - 1];
            if (!keys[k].isProtected || value.isEmpty())
                continue;
            // A copy, because value is overwritten next while the stored form is still needed for
            // the comparison and for keep.
            const QString stored = value;
            value = reveal(stored, undecryptable);
            // A plain value of an old file, or one that stays as stored, is no form to keep.
            if (storedForms && value != stored)
                storedForms->keep(value, stored, slotOf(row, k, keys));
        }
        // Counts records without passwords as well, so that row equals the record's index in the
        // list that is later saved.
        ++row;
        take(std::move(record));
    });
}

QList<EntryRecord> EntryStore::ReadRecordList(const QString &entry, EntryType type,
                                              QSet<QString> *undecryptable, StoredForms *storedForms) const
{
    QList<EntryRecord> records;
    ReadRecordList(
        entry, type, [&records](EntryRecord &&record) { records.append(std::move(record)); }, undecryptable,
        storedForms);
    return records;
}

std::optional<QString> EntryStore::ReadMemo(const QString &entry)
{
    const QString path = dataFilePath(entry, CatalogueKey::Memo);
    // A memo file that is gone is no memo, as a list file that is gone is no records.
    if (path.isEmpty() || !pathExists(path))
        return std::nullopt;
    const DecodedText decoded = readTextFile(path);
    // WriteMemo encodes with this, so a memo goes back in the encoding it was read in.
    m_memoEncoding = decoded.encoding;
    return memoText(decoded.text);
}

// Gathers all that SaveEntry needs to write the entry back. Keep undecryptable and storedForms
// together with the records they were read with: without them, unreadable values would be
// encrypted a second time and known ones anew.
EntryContent EntryStore::LoadEntry(const QString &entry, EntryType type)
{
    EntryContent content;
    if (type == EntryType::Site)
        content.siteFields = ReadSiteFields(entry, &content.undecryptable);
    else
        content.records = ReadRecordList(entry, type, &content.undecryptable, &content.storedForms);
    content.memo = ReadMemo(entry);
    return content;
}

QStringList EntryStore::SaveEntry(AccountTree &tree, TreeNode &entry, EntryType type,
                                  const EntryContent &content, WrittenRows *rows)
{
    m_saveNotes.clear();
    m_writtenFiles.clear();
    try {
        ProfileBatch batch(m_catalogue.configIni());
        WriteEntryKeys(batch, entry, type);
        if (type == EntryType::Site)
            WriteSiteFields(batch, entry.name(), content.siteFields);
        else
            WriteRecordList(batch, entry.name(), type, content.records, content.undecryptable,
                            content.storedForms, rows);
        WriteMemo(batch, entry.name(), content.memo.value_or(QString()));
        batch.commit();
    } catch (const StoreError &error) {
        if (m_writtenFiles.isEmpty())
            throw;
        QStringList written;
        for (const QString &path : std::as_const(m_writtenFiles))
            written << QDir::toNativeSeparators(path);
        throw StoreError(
            error.message() + u'\n' +
            Texts::tr("Of the entry \"%1\", %2 was written before this failure; the rest was not saved.")
                .arg(entry.name(), written.join(QStringLiteral(", "))));
    }
    tree.markSaved(entry);
    return m_saveNotes;
}

// Returns the path this entry may write to. An empty path or one of its own comes back unchanged;
// a shared one is exchanged for a new file, with a note. The old content is not copied, so the
// caller has to write the whole file.
QString EntryStore::ownDataFile(ProfileAccess &writes, const QString &entry, const QString &key,
                                const QString &path, const QString &extension)
{
    if (path.isEmpty() || !m_catalogue.isSharedDataFile(entry, path))
        return path;
    const QString own = m_catalogue.NewDataFile(writes, entry, key, extension);
    m_saveNotes
        << Texts::tr("\"%1\" shared its \"%2\" file %3 with another entry; it now has a file of its own, %4")
               .arg(entry, key, QDir::toNativeSeparators(path), QDir::toNativeSeparators(own));
    return own;
}

void EntryStore::writeDataFile(const QString &path, QByteArrayView bytes)
{
    // Leaves an unchanged file alone, and also out of m_writtenFiles, so a later error does not
    // list it as written.
    if (fileHolds(path, bytes))
        return;
    if (const std::optional<QString> reason = replaceFileAtomically(path, bytes))
        throw StoreError::unableToWrite(path, *reason);
    m_writtenFiles << path;
}

// Adds records at the end of the list without decrypting or rewriting those already there. The
// short way needs an existing list file that belongs to this entry alone; otherwise the entry is
// loaded, extended and saved whole.
QStringList EntryStore::AppendRecords(AccountTree &tree, TreeNode &entry, EntryType type,
                                      const QList<EntryRecord> &records)
{
    // A list file another entry names too is left to it: the whole save gives this entry its own.
    const QString path = dataFilePath(entry.name(), CatalogueKey::List);
    if (path.isEmpty() || !pathExists(path) || m_catalogue.isSharedDataFile(entry.name(), path)) {
        EntryContent content = LoadEntry(entry.name(), type);
        content.records.append(records);
        return SaveEntry(tree, entry, type, content);
    }
    const QList<FieldKey> &keys = recordKeys(type);
    const QStringList names = keyNames(keys);
    ProfileFile list(path);
    const QByteArray bytes = list.bytes();
    // The file is not parsed: its section names are all an append needs of it.
    const QStringList sections = IniDocument::sectionNamesIn(bytes);
    QSet<IniDocument::FoldedName> taken;
    for (const QString &section : sections)
        taken.insert(IniDocument::FoldedName(section));
    // Starts at the section count, since listFileBytes names rows from 0. With sections 0, 1 and 2
    // the next is 3; with 0, 1 and 3 the count is also 3, which is taken, so the loop below moves
    // on to 4.
    qsizetype number = sections.size();
    QList<std::pair<QString, QStringList>> rows;
    NewProfileFile added;
    QVarLengthArray<QStringView, 16> views(keys.size());
    for (const EntryRecord &record : records) {
        // A name no section bears, so that the record reads back as the last one.
        while (taken.contains(IniDocument::FoldedName(QString::number(number))))
            ++number;
        // The rows are kept beside the appended text because the fallback at the end needs the
        // same names and the same encrypted values.
        auto &[section, values] = rows.emplaceBack(QString::number(number++), QStringList());
        for (qsizetype k = 0; k < keys.size(); ++k) {
            // SubItems.value gives an empty string for a field the record lacks, so a short record
            // still gets all its keys.
            const QString value = k == 0 ? record.Caption : record.SubItems.value(k - 1);
            values.append(keys[k].isProtected ? m_protection.protect(value) : value);
            views[k] = values[k];
        }
        added.appendSection(section, names, views);
    }
    // Stands before both ways of writing, so the backup has its turn while the list is unchanged.
    m_catalogue.backup().beforeWrite();
    if (const std::optional<QByteArray> appended = IniDocument::bytesAppending(bytes, added)) {
        // Old bytes and new sections replace the file together, so a failed append leaves the old
        // list whole.
        const QByteArrayView pieces[] = {bytes, *appended};
        if (const std::optional<QString> reason = replaceFileAtomically(path, pieces))
            throw StoreError::unableToWrite(path, *reason);
        return {};
    }
    // Text the code page lacks, or a file in another encoding: the file is written whole.
    ProfileBatch writes(list);
    for (const auto &[section, values] : std::as_const(rows)) {
        for (qsizetype k = 0; k < keys.size(); ++k)
            writes.WriteString(section, names[k], values[k]);
    }
    writes.commit();
    return {};
}

// Writes the group's listing and the entry's image number. The entry must already hang below its
// group, as the listing is made from the parent.
void EntryStore::WriteEntryKeys(ProfileAccess &writes, const TreeNode &entry, EntryType type) const
{
    const TreeNode &group = *entry.parent();
    writeListing(writes, group.name(), listedEntryNames(group, &entry));
    writes.WriteInteger(entry.name(), CatalogueKey::Img, imageOf(type));
}

void EntryStore::WriteSiteFields(ProfileAccess &writes, const QString &entry, const SiteFields &fields) const
{
    const QList<FieldKey> &keys = siteFieldKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A list shorter than the keys writes empty values for the rest: with 5 keys and 3 fields,
        // the last two keys are cleared.
        const QString value = fields.value(i);
        if (keys[i].isProtected)
            m_protection.WriteProtected(writes, entry, keys[i].key, value);
        else
            writes.WriteString(entry, keys[i].key, value);
    }
}

// Finds the file to write for a key: the present one if it is the entry's own, a new one if it is
// shared or if there is none yet.
QString EntryStore::dataFileFor(ProfileAccess &writes, const QString &entry, const QString &key,
                                const QString &extension)
{
    const QString path = ownDataFile(writes, entry, key, existingDataFile(writes, entry, key), extension);
    return path.isEmpty() ? m_catalogue.NewDataFile(writes, entry, key, extension) : path;
}

QString EntryStore::existingDataFile(const ProfileAccess &writes, const QString &entry,
                                     const QString &key) const
{
    return m_catalogue.resolveStoredPath(writes.ReadString(entry, key, QString()));
}

QString EntryStore::storedPassword(const QString &value, const QSet<QString> &undecryptable,
                                   const QString &kept) const
{
    // Only a value read as it stands, and undecryptable, goes back unchanged; whatever the user
    // typed is encrypted, even when it looks like a stored value. A password that was read keeps
    // the form it was read from.
    if (undecryptable.contains(value))
        return value;
    return kept.isEmpty() ? m_protection.protect(value) : kept;
}

void EntryStore::WriteRecordList(ProfileAccess &writes, const QString &entry, EntryType type,
                                 const QList<EntryRecord> &records, const QSet<QString> &undecryptable,
                                 StoredForms storedForms, WrittenRows *rows)
{
    // No records: an entry that has a list file gets it emptied, so deleted records stay deleted;
    // one that never had one gets none.
    m_catalogue.backup().beforeWrite();
    if (records.isEmpty()) {
        if (rows)
            *rows = {};
        const QString path =
            ownDataFile(writes, entry, CatalogueKey::List,
                        existingDataFile(writes, entry, CatalogueKey::List), QStringLiteral(".ini"));
        if (!path.isEmpty())
            writeDataFile(path, QByteArray());
        return;
    }
    writeDataFile(dataFileFor(writes, entry, CatalogueKey::List, QStringLiteral(".ini")),
                  listFileBytes(type, records, undecryptable, std::move(storedForms), rows));
}

QByteArray EntryStore::listFileBytes(EntryType type, const QList<EntryRecord> &records,
                                     const QSet<QString> &undecryptable, StoredForms storedForms,
                                     WrittenRows *rows) const
{
    const QList<FieldKey> &keys = recordKeys(type);
    const QStringList names = keyNames(keys);
    // Rows are taken only for a list of as many records: records put in or taken out move the rows
    // after them, which the forms read then give back their passwords' forms.
    WrittenRows earlier = rows ? std::exchange(*rows, {}) : WrittenRows();
    if (earlier.type != type || earlier.records.size() != records.size())
        earlier = {};
    WrittenRows written{type, records, {}, {}, {}};
    written.ends.reserve(records.size());
    written.holdsStored.reserve(records.size());
    NewProfileFile list;
    // Rows that stand as written go in runs of the earlier bytes, one append a run: rows that
    // follow each other stood one after the other there too.
    qsizetype runFrom = 0, runTo = 0;
    const auto appendRun = [&] {
        list.appendEncoded(QByteArrayView(earlier.bytes).sliced(runFrom, runTo - runFrom));
        runFrom = runTo = 0;
    };
    // A row is written from views of the record's own strings: copies would cost two atomic
    // reference counts a field. Only the stored passwords are new strings.
    QVarLengthArray<QStringView, 16> values(keys.size());
    QVarLengthArray<QString, 16> stored(keys.size());
    // A row made anew gives an unchanged password the form its earlier bytes hold; the forms read
    // serve a list without earlier rows. Either way a form stands in one place of the file.
    const QList<QString> kept =
        earlier.records.isEmpty() ? keptForms(records, keys, storedForms) : QList<QString>();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const EntryRecord &record = records[i];
        if (standsAsWritten(earlier, i, record, keys, undecryptable)) {
            if (runTo == runFrom)
                runFrom = i == 0 ? 0 : earlier.ends[i - 1];
            runTo = earlier.ends[i];
            written.ends.append(list.codePageSize() + (runTo - runFrom));
            written.holdsStored.append(false);
            continue;
        }
        if (runTo > runFrom)
            appendRun();
        const bool hasEarlierForms = !earlier.records.isEmpty() && !earlier.holdsStored[i];
        bool holdsStored = false;
        values[0] = record.Caption;
        for (qsizetype k = 1; k < keys.size(); ++k) {
            const QString *field = k - 1 < record.SubItems.size() ? &record.SubItems[k - 1] : nullptr;
            values[k] = field ? QStringView(*field) : QStringView();
            if (!field || !keys[k].isProtected || field->isEmpty())
                continue;
            QString form = kept.isEmpty() ? QString() : kept[slotOf(i, k, keys)];
            if (hasEarlierForms && earlier.records[i].SubItems.value(k - 1) == *field)
                form = storedFormIn(rowBytes(earlier, i), k);
            stored[k] = storedPassword(*field, undecryptable, form);
            values[k] = stored[k];
            holdsStored = holdsStored || undecryptable.contains(*field);
        }
        // The row's number is its section name, made on the stack.
        char digits[24];
        const qsizetype length = std::to_chars(digits, digits + sizeof digits, i).ptr - digits;
        char16_t section[sizeof digits];
        std::copy_n(digits, length, section);
        list.appendSection(QStringView(section, length), names, values);
        written.ends.append(list.codePageSize());
        written.holdsStored.append(holdsStored);
    }
    if (runTo > runFrom)
        appendRun();
    QByteArray bytes = list.toBytes();
    // Rows are kept only in the code page, which their bytes are in.
    if (rows && list.isAnsi()) {
        written.bytes = bytes;
        *rows = std::move(written);
    }
    return bytes;
}

// Prepares an entry that has no files yet. Keys go through writes, while list and memo are only
// added to staged as path and bytes: the caller has to write them. Empty records or an empty memo
// stage no file and take no file name.
void EntryStore::stageNewEntry(ProfileAccess &writes, const QString &entry, EntryType type,
                               const EntryContent &content, QList<StagedFile> &staged)
{
    writes.WriteInteger(entry, CatalogueKey::Img, imageOf(type));
    if (type == EntryType::Site)
        WriteSiteFields(writes, entry, content.siteFields);
    else if (!content.records.isEmpty())
        staged.append({m_catalogue.NewDataFile(writes, entry, CatalogueKey::List, QStringLiteral(".ini")),
                       listFileBytes(type, content.records)});
    const QString memo = content.memo.value_or(QString());
    if (!memo.isEmpty())
        staged.append({m_catalogue.NewDataFile(writes, entry, CatalogueKey::Memo, QStringLiteral(".txt")),
                       encodeTextFile(memo, TextEncoding::Ansi).bytes});
}

// Must follow the ReadMemo of the same entry for the encoding to fit, since m_memoEncoding belongs
// to the store and not to an entry.
void EntryStore::WriteMemo(ProfileAccess &writes, const QString &entry, const QString &memo)
{
    // An emptied memo is stored empty where a memo file exists; no file is made for nothing.
    const QString path =
        memo.isEmpty()
            ? ownDataFile(writes, entry, CatalogueKey::Memo,
                          existingDataFile(writes, entry, CatalogueKey::Memo), QStringLiteral(".txt"))
            : dataFileFor(writes, entry, CatalogueKey::Memo, QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    m_catalogue.backup().beforeWrite();
    const EncodedText file = encodeTextFile(memo, m_memoEncoding);
    // The same check as in writeDataFile, but a failure is reported as a file that could not be
    // created.
    if (!fileHolds(path, file.bytes)) {
        if (const std::optional<QString> failure = replaceFileAtomically(path, file.bytes))
            throw StoreError::cannotCreate(path, *failure);
        m_writtenFiles << path;
    }
    // The encoder may have settled on another encoding than the one asked for. It is taken over
    // after the write, so a failed one leaves the old encoding in place.
    m_memoEncoding = file.encoding;
}

} // namespace vantrel
