package javax.microedition.rms;

/**
 * The enumeration of a store: the ids of the records the filter chose, in
 * the comparator's order (ascending id without one, and between records
 * the comparator finds equivalent). A kept-updated enumeration rebuilds
 * itself after every change of the store.
 *
 * The cursor is either unset (after creation, reset and rebuild: the next
 * record is the first, the previous one the last) or at an element.
 */
final class RecordEnumerationImpl implements RecordEnumeration, RecordListener {
    private static final int UNSET = -1;

    private final RecordStore store;
    private final RecordFilter filter;
    private final RecordComparator comparator;
    private boolean keptUpdated;
    private boolean destroyed;
    private int[] ids = new int[0];
    private int cursor = UNSET;

    RecordEnumerationImpl(RecordStore store, RecordFilter filter, RecordComparator comparator,
            boolean keepUpdated) {
        this.store = store;
        this.filter = filter;
        this.comparator = comparator;
        build();
        keepUpdated(keepUpdated);
    }

    public int numRecords() {
        live();
        return ids.length;
    }

    public byte[] nextRecord() throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        return store.getRecord(nextRecordId());
    }

    public int nextRecordId() throws InvalidRecordIDException {
        live();
        int next = cursor == UNSET ? 0 : cursor + 1;
        if (next >= ids.length) {
            throw new InvalidRecordIDException();
        }
        cursor = next;
        return ids[cursor];
    }

    public byte[] previousRecord()
            throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        return store.getRecord(previousRecordId());
    }

    public int previousRecordId() throws InvalidRecordIDException {
        live();
        int previous = cursor == UNSET ? ids.length - 1 : cursor - 1;
        if (previous < 0) {
            throw new InvalidRecordIDException();
        }
        cursor = previous;
        return ids[cursor];
    }

    public boolean hasNextElement() {
        live();
        return cursor == UNSET ? ids.length > 0 : cursor < ids.length - 1;
    }

    public boolean hasPreviousElement() {
        live();
        return cursor == UNSET ? ids.length > 0 : cursor > 0;
    }

    public void reset() {
        live();
        cursor = UNSET;
    }

    public void rebuild() {
        live();
        build();
    }

    public void keepUpdated(boolean keepUpdated) {
        live();
        if (keepUpdated && !keptUpdated) {
            store.addInternalListener(this);
            build();
        } else if (!keepUpdated && keptUpdated) {
            store.removeRecordListener(this);
        }
        keptUpdated = keepUpdated;
    }

    public boolean isKeptUpdated() {
        live();
        return keptUpdated;
    }

    public void destroy() {
        live();
        if (keptUpdated) {
            store.removeRecordListener(this);
        }
        destroyed = true;
        ids = null;
    }

    public void recordAdded(RecordStore recordStore, int recordId) {
        build();
    }

    public void recordChanged(RecordStore recordStore, int recordId) {
        build();
    }

    public void recordDeleted(RecordStore recordStore, int recordId) {
        build();
    }

    private void live() {
        if (destroyed) {
            throw new IllegalStateException("enumeration destroyed");
        }
    }

    private void build() {
        cursor = UNSET;
        int[] all = store.ids();
        if (all == null) {
            ids = new int[0];
            return;
        }
        int[] chosen = new int[all.length];
        byte[][] records = new byte[all.length][];
        int n = 0;
        for (int i = 0; i < all.length; i++) {
            byte[] data = null;
            if (filter != null || comparator != null) {
                try {
                    data = store.getRecord(all[i]);
                } catch (RecordStoreException e) {
                    continue;
                }
                if (data == null) {
                    data = new byte[0];
                }
            }
            if (filter == null || filter.matches(data)) {
                chosen[n] = all[i];
                records[n] = data;
                n++;
            }
        }
        if (comparator != null) {
            sort(chosen, records, n);
        }
        ids = new int[n];
        System.arraycopy(chosen, 0, ids, 0, n);
    }

    // A stable insertion sort: equivalent records keep ascending ids.
    private void sort(int[] chosen, byte[][] records, int n) {
        for (int i = 1; i < n; i++) {
            int id = chosen[i];
            byte[] data = records[i];
            int j = i - 1;
            while (j >= 0 && comparator.compare(records[j], data) == RecordComparator.FOLLOWS) {
                chosen[j + 1] = chosen[j];
                records[j + 1] = records[j];
                j--;
            }
            chosen[j + 1] = id;
            records[j + 1] = data;
        }
    }
}
