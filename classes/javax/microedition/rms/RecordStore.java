package javax.microedition.rms;

import java.util.Hashtable;
import java.util.Vector;

import com.vostel.rms.IndexedRecordStoreManager;
import com.vostel.rms.RecordFile;

/**
 * A record store: numbered byte records of a MIDlet suite, kept across
 * runs. Every change is committed whole before it returns; listeners hear
 * of it afterwards, in the order they were added, on the changing thread.
 * Record ids start at 1 and are never reused; the version grows by one on
 * every add, set and delete. While a store is open, opening it again
 * gives the same object, and it stays open until each open was closed.
 *
 * Another suite's store is reached by name, vendor and suite name: it can
 * be read when its auth mode is AUTHMODE_ANY, and written when it is also
 * writable. Only the owning suite may change its mode or delete it.
 */
public class RecordStore {
    public static final int AUTHMODE_PRIVATE = 0;
    public static final int AUTHMODE_ANY = 1;

    // key -> the open RecordStore
    private static final Hashtable open = new Hashtable();

    private final String key;
    private final boolean owned;
    private RecordFile file;
    private int opens;
    private final Vector listeners = new Vector();

    private RecordStore(String key, RecordFile file, boolean owned) {
        this.key = key;
        this.file = file;
        this.owned = owned;
    }

    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary)
            throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        return openRecordStore(recordStoreName, createIfNecessary, AUTHMODE_PRIVATE, true);
    }

    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary, int authmode,
            boolean writable) throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        checkName(recordStoreName);
        checkMode(authmode);
        String vendor = runningVendor();
        String suite = runningSuite();
        synchronized (open) {
            String key = key(vendor, suite, recordStoreName);
            RecordStore store = (RecordStore) open.get(key);
            if (store == null) {
                RecordFile file = IndexedRecordStoreManager.find(vendor, suite, recordStoreName);
                if (file == null) {
                    if (!createIfNecessary) {
                        throw new RecordStoreNotFoundException(recordStoreName);
                    }
                    file = IndexedRecordStoreManager.create(vendor, suite, recordStoreName, authmode, writable);
                }
                store = new RecordStore(key, file, true);
                open.put(key, store);
            }
            store.opened();
            return store;
        }
    }

    public static RecordStore openRecordStore(String recordStoreName, String vendorName, String suiteName)
            throws RecordStoreException, RecordStoreNotFoundException {
        checkName(recordStoreName);
        if (vendorName == null || suiteName == null) {
            throw new IllegalArgumentException();
        }
        if (vendorName.equals(runningVendor()) && suiteName.equals(runningSuite())) {
            return openRecordStore(recordStoreName, false);
        }
        synchronized (open) {
            String key = key(vendorName, suiteName, recordStoreName);
            RecordStore store = (RecordStore) open.get(key);
            if (store == null) {
                if (IndexedRecordStoreManager.getFilePath(vendorName, suiteName, 0) == null) {
                    throw new RecordStoreNotFoundException(recordStoreName);
                }
                RecordFile file = IndexedRecordStoreManager.find(vendorName, suiteName, recordStoreName);
                if (file == null) {
                    throw new RecordStoreNotFoundException(recordStoreName);
                }
                if (file.getAuthMode() != AUTHMODE_ANY) {
                    throw new SecurityException(recordStoreName);
                }
                store = new RecordStore(key, file, false);
                open.put(key, store);
            }
            store.opened();
            return store;
        }
    }

    public static void deleteRecordStore(String recordStoreName)
            throws RecordStoreException, RecordStoreNotFoundException {
        String vendor = runningVendor();
        String suite = runningSuite();
        synchronized (open) {
            if (open.get(key(vendor, suite, recordStoreName)) != null) {
                throw new RecordStoreException("record store is open: " + recordStoreName);
            }
            RecordFile file = recordStoreName == null ? null
                    : IndexedRecordStoreManager.find(vendor, suite, recordStoreName);
            if (file == null) {
                throw new RecordStoreNotFoundException(recordStoreName);
            }
            IndexedRecordStoreManager.delete(file);
        }
    }

    public static String[] listRecordStores() {
        try {
            String[] names = IndexedRecordStoreManager.list(runningVendor(), runningSuite());
            return names.length == 0 ? null : names;
        } catch (RecordStoreException e) {
            return null;
        }
    }

    public void setMode(int authmode, boolean writable) throws RecordStoreException {
        RecordFile f = checkOpen();
        if (!owned) {
            throw new SecurityException();
        }
        checkMode(authmode);
        synchronized (open) {
            f.setMode(authmode, writable);
        }
    }

    public void closeRecordStore() throws RecordStoreNotOpenException, RecordStoreException {
        synchronized (open) {
            RecordFile f = checkOpen();
            IndexedRecordStoreManager.count(f, -1);
            if (--opens == 0) {
                open.remove(key);
                listeners.removeAllElements();
                file = null;
            }
        }
    }

    public String getName() throws RecordStoreNotOpenException {
        return checkOpen().getName();
    }

    public int getVersion() throws RecordStoreNotOpenException {
        return checkOpen().getVersion();
    }

    public int getNumRecords() throws RecordStoreNotOpenException {
        return checkOpen().getCount();
    }

    public int getSize() throws RecordStoreNotOpenException {
        return checkOpen().getSize();
    }

    public int getSizeAvailable() throws RecordStoreNotOpenException {
        return checkOpen().largestAddable();
    }

    public long getLastModified() throws RecordStoreNotOpenException {
        return checkOpen().getLastModified();
    }

    public void addRecordListener(RecordListener listener) {
        synchronized (open) {
            if (file != null && listener != null && !listeners.contains(listener)) {
                listeners.addElement(listener);
            }
        }
    }

    public void removeRecordListener(RecordListener listener) {
        synchronized (open) {
            listeners.removeElement(listener);
        }
    }

    public int getNextRecordID() throws RecordStoreNotOpenException, RecordStoreException {
        return checkOpen().getNextId();
    }

    public int addRecord(byte[] data, int offset, int numBytes)
            throws RecordStoreNotOpenException, RecordStoreException, RecordStoreFullException {
        int id;
        synchronized (open) {
            RecordFile f = checkWritable();
            checkRange(data, offset, numBytes);
            id = f.add(data, offset, numBytes);
        }
        notifyListeners(0, id);
        return id;
    }

    public void deleteRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (open) {
            RecordFile f = checkWritable();
            f.delete(index(f, recordId));
        }
        notifyListeners(2, recordId);
    }

    public int getRecordSize(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (open) {
            RecordFile f = checkOpen();
            return f.getLength(index(f, recordId));
        }
    }

    public int getRecord(int recordId, byte[] buffer, int offset)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (open) {
            RecordFile f = checkOpen();
            int i = index(f, recordId);
            int length = f.getLength(i);
            if (buffer == null) {
                throw new NullPointerException();
            }
            if (offset < 0 || offset > buffer.length || length > buffer.length - offset) {
                throw new ArrayIndexOutOfBoundsException();
            }
            f.read(i, buffer, offset);
            return length;
        }
    }

    public byte[] getRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (open) {
            RecordFile f = checkOpen();
            int i = index(f, recordId);
            int length = f.getLength(i);
            if (length == 0) {
                return null;
            }
            byte[] data = new byte[length];
            f.read(i, data, 0);
            return data;
        }
    }

    public void setRecord(int recordId, byte[] newData, int offset, int numBytes)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException,
            RecordStoreFullException {
        synchronized (open) {
            RecordFile f = checkWritable();
            int i = index(f, recordId);
            checkRange(newData, offset, numBytes);
            f.set(i, newData, offset, numBytes);
        }
        notifyListeners(1, recordId);
    }

    public RecordEnumeration enumerateRecords(RecordFilter filter, RecordComparator comparator,
            boolean keepUpdated) throws RecordStoreNotOpenException {
        checkOpen();
        return new RecordEnumerationImpl(this, filter, comparator, keepUpdated);
    }

    // The ids of the records, ascending; null once the store is closed.
    int[] ids() {
        synchronized (open) {
            return file == null ? null : file.getIds();
        }
    }

    // Internal listeners (kept-updated enumerations) hear of changes
    // after the listeners the MIDlet added.
    void addInternalListener(RecordListener listener) {
        synchronized (open) {
            if (file != null && !listeners.contains(listener)) {
                listeners.addElement(listener);
            }
        }
    }

    private void notifyListeners(int what, int recordId) {
        RecordListener[] targets;
        synchronized (open) {
            targets = new RecordListener[listeners.size()];
            listeners.copyInto(targets);
        }
        for (int i = 0; i < targets.length; i++) {
            if (what == 0) {
                targets[i].recordAdded(this, recordId);
            } else if (what == 1) {
                targets[i].recordChanged(this, recordId);
            } else {
                targets[i].recordDeleted(this, recordId);
            }
        }
    }

    private void opened() {
        opens++;
        IndexedRecordStoreManager.count(file, 1);
    }

    private RecordFile checkOpen() throws RecordStoreNotOpenException {
        RecordFile f = file;
        if (f == null) {
            throw new RecordStoreNotOpenException();
        }
        return f;
    }

    private RecordFile checkWritable() throws RecordStoreNotOpenException {
        RecordFile f = checkOpen();
        if (!owned && !f.isWritable()) {
            throw new SecurityException();
        }
        return f;
    }

    private static int index(RecordFile f, int recordId) throws InvalidRecordIDException {
        int i = f.indexOf(recordId);
        if (i < 0) {
            throw new InvalidRecordIDException(String.valueOf(recordId));
        }
        return i;
    }

    private static void checkRange(byte[] data, int offset, int numBytes) {
        if (numBytes < 0) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (numBytes == 0) {
            return;
        }
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || offset > data.length || numBytes > data.length - offset) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    private static void checkName(String name) {
        if (name == null || name.length() < 1 || name.length() > RecordFile.MAX_NAME) {
            throw new IllegalArgumentException("record store name of 1 to 32 characters");
        }
    }

    private static void checkMode(int authmode) {
        if (authmode != AUTHMODE_PRIVATE && authmode != AUTHMODE_ANY) {
            throw new IllegalArgumentException("auth mode");
        }
    }

    private static String key(String vendor, String suite, String name) {
        return vendor + '\n' + suite + '\n' + name;
    }

    private static String runningVendor() {
        return nativeGetProperty("MIDlet-Vendor");
    }

    private static String runningSuite() {
        return nativeGetProperty("MIDlet-Name");
    }

    private static native String nativeGetProperty(String name);
}
