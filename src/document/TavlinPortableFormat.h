// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "DocumentRecordsReader.h"
#include "HTMLTag.h"
#include "ItemRecord.h"
#include "LabelListItem.h"
#include "RefNumberAllocator.h"
#include "StreamOut.h"
#include "framework/FileStamp.h"

#include <QList>
#include <QString>
#include <memory>

class DocumentOwner;

// One open to-do list. The object is the file's root record (tag document_properties, whose
// attributes are the document's settings and whose children are records of unknown kinds); it
// also keeps the item container (tag list), the label container (tag labels) and one label
// wrapper per label, and writes the two containers after itself.
//
// File layout: the signature, padded with blanks to 128 bytes, then the streams of the root,
// the item container and the label container, back to back, as UTF-8.
class TavlinPortableFormat : public HTMLTag {
public:
    // Item records in list order: entry k is the (k+1)-th matching item. The records are the
    // document's own.
    using ItemSet = QList<HTMLTag::Ptr>;

    TavlinPortableFormat();
    ~TavlinPortableFormat() override;

    // Sets the file and loads it. False when the file cannot be read or its first 128 bytes do
    // not hold the signature; the file stays set either way. A file that lacks a container
    // gets an empty one.
    // Also false, with nothing kept (LoadRanOutOfMemory tells), when the records do not fit
    // in the memory the program can get.
    virtual bool initWithFile(const QString& path);
    bool LoadRanOutOfMemory() const { return mOutOfMemory; }
    // How the next load is watched, stopped and limited (it may run on another thread while
    // nothing else touches the document).
    DocumentLoadControl Load;
    // After a load that answered false: whether it was stopped through Load.Cancelled, and
    // whether it was refused before the file was read whole, because the records would need
    // more memory than there is (LoadRanOutOfMemory is then true too) or one record is larger
    // than Load.LargestRecord. Nothing of the file is kept in each case.
    bool LoadCancelled() const { return mLoadStop == DocumentRecordsReader::Outcome::Cancelled; }
    bool LoadFoundRecordTooLarge() const
    {
        return mLoadStop == DocumentRecordsReader::Outcome::RecordTooLarge;
    }
    bool LoadNeededMoreMemory() const
    {
        return mLoadStop == DocumentRecordsReader::Outcome::NotEnoughMemory;
    }
    // After a load: whether the file ended partway through a record, which was then left out
    // (everything before it loaded), and the start of that record's text.
    bool EndedInsideARecord() const { return mEndedInsideARecord; }
    QString UnfinishedRecord() const { return mUnfinishedRecord; }
    virtual QString documentSignature() const;
    // Writes the whole document to its file atomically (a new file gets the document type's
    // Mac codes, an existing one keeps its own and its permissions). False, with the old file
    // untouched, when there is no file, when the document has not been loaded or filled, or
    // when the file cannot be written.
    virtual bool saveToFile();
    // saveToFile in steps, so that the write can run on another thread: the write of the
    // document to a file as saveToFile writes it, piece by piece while the bytes are made (the
    // whole file is never in memory; a large one is written on a second thread meanwhile),
    // which only reads the document and so may run on another thread while nothing changes
    // it; then, after a write that succeeded, its size noted for the next save. The bytes
    // written, or -1 (nothing written, the old file untouched) when saveToFile would refuse or
    // the file could not be written.
    qsizetype writeToFile(const QString& path) const;
    qsizetype writeToFile(const QString& path, const StreamWriteSteps& steps,
                          qsizetype* peakBuffered = nullptr) const;
    void documentWritten(qsizetype size);
    // writeToFile over its own file, only while that is unchanged on disk (a look at the file
    // before the write; the last look, its bytes compared where the times cannot tell, once
    // the new file is synced, right before it takes the file's place); otherwise -1 with
    // changedOnDisk set, and the other program's file left as it is. A file whose folder has
    // gone is written (and fails) as writeToFile writes.
    qsizetype writeOverUnchangedFile(bool& changedOnDisk) const;
    // Whether the file is still the one last read or written: the same file (not replaced nor
    // removed), size and times, and where the times are too coarse to tell, the same bytes.
    // A document never read nor written expects no file.
    bool fileUnchangedOnDisk() const;
    // Notes the file as it is now, its bytes too, as the one the document was written to.
    void takeFileStamp();
    // The file's bytes in one buffer (empty when saveToFile would refuse).
    QByteArray documentBytes() const;
    // True when the document has no file or its file does not exist.
    virtual bool isNewDocument() const;
    virtual QString whitespace(int count) const;
    // Sets the file; nothing is read.
    virtual void setFile(const QString& path);
    QString getFile() const { return mFile; }
    // The root's title, else the file's name, else "Untitled".
    virtual QString getDisplayName() const;
    // The starting content of a new document: empty item container, two labels.
    virtual void initWithDefaults();
    // Always false: nothing sets mChanged, as the document keeps no record of changes and is
    // written whole when its window closes.
    virtual bool isChanged() const;
    // Appends a label record to the label container and a new wrapper (whose Target is Owner)
    // to the label list. Null when the document has no label container.
    virtual LabelListItem::Ptr installLabelListMenuItem(const HTMLTag::Ptr& record);
    // Appends a new open item with the next reference number, the root's label and today's
    // date. Null when the document has no item container.
    virtual HTMLTag::Ptr createNewListItem(const QString& title);

    // Queries. Items marked deleted never count. Label number 0 stands for every label.
    virtual ItemSet getTavlinItemsForLabel(int32_t labelRef, bool withCompleted) const;
    virtual LabelListItem::Ptr getLabelItemByName(const QString& name) const;
    virtual int32_t getTavlinItemCount() const;
    // Items any of whose attribute values contains the text, ignoring case (every item with an
    // attribute for the empty text).
    virtual ItemSet getTavlinItemsForSearch(const QString& text, bool withCompleted) const;

    // Label operations.
    // A new label "Untitled label" with the next reference number and a random light colour;
    // null when the document has no label container.
    virtual LabelListItem::Ptr getNewLabelItem();
    // Deletes a label after asking Owner what becomes of its items (nothing is asked when no
    // item carries it). False, with nothing changed, when the answer is cancel.
    virtual bool deleteLabelItem(const LabelListItem::Ptr& item);
    // The live label list, in menu order.
    virtual QList<LabelListItem::Ptr>& getLabelList();
    virtual LabelListItem::Ptr findLabelByRefNum(int32_t refNum) const;
    // Moves a wrapper to the index within the label list (not within the file). Taken by value:
    // callers pass elements of the very list that this changes.
    virtual void arrangeLabel(LabelListItem::Ptr item, int index);

    // The item container; null until the document is loaded or filled.
    HTMLTag::Ptr getTavlinList() const { return mTavlinList; }
    // Clears every reference to a window that goes away: Owner and the labels' Target.
    void detachOwner(DocumentOwner* owner);

    // The window that shows the document; not owned.
    DocumentOwner* Owner = nullptr;
    // The label container; null until the document is loaded or filled.
    HTMLTag::Ptr mLabelList;

protected:
    bool Event_StoreParsedTagExternally(const HTMLTag::Ptr& tag) override;
    void Event_FinishParseDocument() override;
    bool Event_ChildIsUnused(const QString& tagName) const override;
    void Event_UnfinishedTag(QByteArrayView text) override;

    QString mFile;
    HTMLTag::Ptr mTavlinList;
    bool mChanged = false;
    // Bytes of the file as last read or written: the size of the next save's buffer.
    qsizetype mSavedSize = 0;
    // The file as last read or written, to tell another program's change before a save.
    FileStamp mFileStamp;
    QList<LabelListItem::Ptr> mLabel;

private:
    bool canBeWritten() const;
    // The file's bytes: the header with the signature, then the streams of the root and of
    // the two containers.
    void writeDocumentStream(StreamOut& out) const;

    // A new label record of that title with the next reference number, installed as
    // installLabelListMenuItem installs it; null when there is no label container.
    LabelListItem::Ptr addNumberedLabel(const QString& title);
    int32_t getNextLabelRefNum();
    int32_t getNextTavlinListRefNum();

    RefNumberAllocator mListNumbers;
    RefNumberAllocator mLabelNumbers;

    // Containers the reader made because an item or label came before its container; the
    // container read later takes over their records.
    bool mListStandIn = false;
    bool mLabelsStandIn = false;

    bool mOutOfMemory = false;
    DocumentRecordsReader::Outcome mLoadStop = DocumentRecordsReader::Outcome::Read;
    // Records built since the load last asked whether to stop.
    int mRecordsSinceAsked = 0;
    // Forgets whatever a load that did not finish had read.
    void dropPartialLoad();
    bool mEndedInsideARecord = false;
    QString mUnfinishedRecord;
};
