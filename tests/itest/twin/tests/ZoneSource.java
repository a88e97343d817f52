package tests;

import java.io.BufferedReader;
import java.io.FileReader;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.SimpleTimeZone;
import java.util.TimeZone;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The HotSpot twin of the zone source: SimpleTimeZone over the rows of the
 * VM's committed zone table, read from the file that the environment
 * variable VS_TIME_ZONE_ROWS names (values in minutes, as there).
 */
final class ZoneSource {
    private ZoneSource() {
    }

    private static final Pattern ROW = Pattern.compile(
            "^\\s*\\{\\s*\\d+((?:,\\s*-?\\d+){10})\\},\\s*//\\s*\\d+ (\\S+)\\s*$");

    private static List<String> ids;
    private static Map<String, int[]> rows;

    private static void load() {
        if (ids != null) {
            return;
        }
        ids = new ArrayList<String>();
        rows = new HashMap<String, int[]>();
        String path = System.getenv("VS_TIME_ZONE_ROWS");
        try (BufferedReader in = new BufferedReader(new FileReader(path))) {
            for (String line; (line = in.readLine()) != null;) {
                Matcher m = ROW.matcher(line);
                if (!m.matches()) {
                    continue;
                }
                String[] parts = m.group(1).substring(1).split(",");
                int[] r = new int[10];
                for (int i = 0; i < 10; i++) {
                    r[i] = Integer.parseInt(parts[i].trim());
                }
                ids.add(m.group(2));
                rows.put(m.group(2), r);
            }
        } catch (IOException e) {
            throw new RuntimeException("cannot read the zone rows " + path + ": " + e);
        }
    }

    static String[] ids() {
        load();
        return ids.toArray(new String[0]);
    }

    static TimeZone zone(String id) {
        load();
        int[] r = rows.get(id);
        if (r[3] == 0) {
            return new SimpleTimeZone(r[0] * 60000, id);
        }
        return new SimpleTimeZone(r[0] * 60000, id, r[4], r[5], r[6], r[1] * 60000, r[7], r[8], r[9], r[2] * 60000,
                r[3] * 60000);
    }
}
