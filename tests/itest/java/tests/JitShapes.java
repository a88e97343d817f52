package tests;

/**
 * Methods of the shapes the dynamic compiler's listing is checked for: a
 * constant, a void method, a call whose callee left 0 result words in r2,
 * two parameters among five locals, a static synchronized method, virtual
 * and interface calls, a call on the null constant, throws with and
 * without a handler; constants added without code, divisions by constants,
 * shifts, narrow casts, compares decided at compile time, switches, the
 * math class's methods in line, a short loop, a long compare whose result
 * is stored (tests.JitShapesOrder, a hand-made class); fields near and far
 * (and the receiver's read in a loop), arrays, statics, allocation (a
 * multi-dimensional array before a call), type checks and monitors. Each
 * runs often enough for the counting compile policy to hand it over, with
 * its pool entries resolved by the interpreter by then. The policy
 * throttles from the start
 * (two compilations at least 40 ms apart): from the 21st round on, a sleep
 * of 45 ms ends each round, so that the first method to ask in the next
 * round is compiled.
 */
public final class JitShapes {
    private JitShapes() {
    }

    interface Action {
        int act(int x);
    }

    static final class Twice implements Action {
        public int act(int x) {
            return x;
        }
    }

    /** So many int fields that the last lies past a load's 12-bit offset. */
    static final class Wide {
        int w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, w18, w19, w20, w21, w22, w23, w24, w25, w26, w27, w28, w29, w30, w31, w32, w33, w34, w35, w36, w37, w38, w39, w40, w41, w42, w43, w44, w45, w46, w47, w48, w49, w50, w51, w52, w53, w54, w55, w56, w57, w58, w59, w60, w61, w62, w63, w64, w65, w66, w67, w68, w69, w70, w71, w72, w73, w74, w75, w76, w77, w78, w79, w80, w81, w82, w83, w84, w85, w86, w87, w88, w89, w90, w91, w92, w93, w94, w95, w96, w97, w98, w99, w100, w101, w102, w103, w104, w105, w106, w107, w108, w109, w110, w111, w112, w113, w114, w115, w116, w117, w118, w119, w120, w121, w122, w123, w124, w125, w126, w127, w128, w129, w130, w131, w132, w133, w134, w135, w136, w137, w138, w139, w140, w141, w142, w143, w144, w145, w146, w147, w148, w149, w150, w151, w152, w153, w154, w155, w156, w157, w158, w159, w160, w161, w162, w163, w164, w165, w166, w167, w168, w169, w170, w171, w172, w173, w174, w175, w176, w177, w178, w179, w180, w181, w182, w183, w184, w185, w186, w187, w188, w189, w190, w191, w192, w193, w194, w195, w196, w197, w198, w199, w200, w201, w202, w203, w204, w205, w206, w207, w208, w209, w210, w211, w212, w213, w214, w215, w216, w217, w218, w219, w220, w221, w222, w223, w224, w225, w226, w227, w228, w229, w230, w231, w232, w233, w234, w235, w236, w237, w238, w239, w240, w241, w242, w243, w244, w245, w246, w247, w248, w249, w250, w251, w252, w253, w254, w255, w256, w257, w258, w259, w260, w261, w262, w263, w264, w265, w266, w267, w268, w269, w270, w271, w272, w273, w274, w275, w276, w277, w278, w279, w280, w281, w282, w283, w284, w285, w286, w287, w288, w289, w290, w291, w292, w293, w294, w295, w296, w297, w298, w299, w300, w301, w302, w303, w304, w305, w306, w307, w308, w309, w310, w311, w312, w313, w314, w315, w316, w317, w318, w319, w320, w321, w322, w323, w324, w325, w326, w327, w328, w329, w330, w331, w332, w333, w334, w335, w336, w337, w338, w339, w340, w341, w342, w343, w344, w345, w346, w347, w348, w349, w350, w351, w352, w353, w354, w355, w356, w357, w358, w359, w360, w361, w362, w363, w364, w365, w366, w367, w368, w369, w370, w371, w372, w373, w374, w375, w376, w377, w378, w379, w380, w381, w382, w383, w384, w385, w386, w387, w388, w389, w390, w391, w392, w393, w394, w395, w396, w397, w398, w399, w400, w401, w402, w403, w404, w405, w406, w407, w408, w409, w410, w411, w412, w413, w414, w415, w416, w417, w418, w419, w420, w421, w422, w423, w424, w425, w426, w427, w428, w429, w430, w431, w432, w433, w434, w435, w436, w437, w438, w439, w440, w441, w442, w443, w444, w445, w446, w447, w448, w449, w450, w451, w452, w453, w454, w455, w456, w457, w458, w459, w460, w461, w462, w463, w464, w465, w466, w467, w468, w469, w470, w471, w472, w473, w474, w475, w476, w477, w478, w479, w480, w481, w482, w483, w484, w485, w486, w487, w488, w489, w490, w491, w492, w493, w494, w495, w496, w497, w498, w499, w500, w501, w502, w503, w504, w505, w506, w507, w508, w509, w510, w511, w512, w513, w514, w515, w516, w517, w518, w519, w520, w521, w522, w523, w524, w525, w526, w527, w528, w529, w530, w531, w532, w533, w534, w535, w536, w537, w538, w539, w540, w541, w542, w543, w544, w545, w546, w547, w548, w549, w550, w551, w552, w553, w554, w555, w556, w557, w558, w559, w560, w561, w562, w563, w564, w565, w566, w567, w568, w569, w570, w571, w572, w573, w574, w575, w576, w577, w578, w579, w580, w581, w582, w583, w584, w585, w586, w587, w588, w589, w590, w591, w592, w593, w594, w595, w596, w597, w598, w599, w600, w601, w602, w603, w604, w605, w606, w607, w608, w609, w610, w611, w612, w613, w614, w615, w616, w617, w618, w619, w620, w621, w622, w623, w624, w625, w626, w627, w628, w629, w630, w631, w632, w633, w634, w635, w636, w637, w638, w639, w640, w641, w642, w643, w644, w645, w646, w647, w648, w649, w650, w651, w652, w653, w654, w655, w656, w657, w658, w659, w660, w661, w662, w663, w664, w665, w666, w667, w668, w669, w670, w671, w672, w673, w674, w675, w676, w677, w678, w679, w680, w681, w682, w683, w684, w685, w686, w687, w688, w689, w690, w691, w692, w693, w694, w695, w696, w697, w698, w699, w700, w701, w702, w703, w704, w705, w706, w707, w708, w709, w710, w711, w712, w713, w714, w715, w716, w717, w718, w719, w720, w721, w722, w723, w724, w725, w726, w727, w728, w729, w730, w731, w732, w733, w734, w735, w736, w737, w738, w739, w740, w741, w742, w743, w744, w745, w746, w747, w748, w749, w750, w751, w752, w753, w754, w755, w756, w757, w758, w759, w760, w761, w762, w763, w764, w765, w766, w767, w768, w769, w770, w771, w772, w773, w774, w775, w776, w777, w778, w779, w780, w781, w782, w783, w784, w785, w786, w787, w788, w789, w790, w791, w792, w793, w794, w795, w796, w797, w798, w799, w800, w801, w802, w803, w804, w805, w806, w807, w808, w809, w810, w811, w812, w813, w814, w815, w816, w817, w818, w819, w820, w821, w822, w823, w824, w825, w826, w827, w828, w829, w830, w831, w832, w833, w834, w835, w836, w837, w838, w839, w840, w841, w842, w843, w844, w845, w846, w847, w848, w849, w850, w851, w852, w853, w854, w855, w856, w857, w858, w859, w860, w861, w862, w863, w864, w865, w866, w867, w868, w869, w870, w871, w872, w873, w874, w875, w876, w877, w878, w879, w880, w881, w882, w883, w884, w885, w886, w887, w888, w889, w890, w891, w892, w893, w894, w895, w896, w897, w898, w899, w900, w901, w902, w903, w904, w905, w906, w907, w908, w909, w910, w911, w912, w913, w914, w915, w916, w917, w918, w919, w920, w921, w922, w923, w924, w925, w926, w927, w928, w929, w930, w931, w932, w933, w934, w935, w936, w937, w938, w939, w940, w941, w942, w943, w944, w945, w946, w947, w948, w949, w950, w951, w952, w953, w954, w955, w956, w957, w958, w959, w960, w961, w962, w963, w964, w965, w966, w967, w968, w969, w970, w971, w972, w973, w974, w975, w976, w977, w978, w979, w980, w981, w982, w983, w984, w985, w986, w987, w988, w989, w990, w991, w992, w993, w994, w995, w996, w997, w998, w999, w1000, w1001, w1002, w1003, w1004, w1005, w1006, w1007, w1008, w1009, w1010, w1011, w1012, w1013, w1014, w1015, w1016, w1017, w1018, w1019, w1020, w1021, w1022, w1023, w1024, w1025, w1026, w1027, w1028, w1029, w1030, w1031, w1032, w1033, w1034, w1035, w1036, w1037, w1038, w1039, w1040, w1041, w1042, w1043, w1044, w1045, w1046, w1047, w1048, w1049, w1050, w1051, w1052, w1053, w1054, w1055, w1056, w1057, w1058, w1059, w1060, w1061, w1062, w1063, w1064, w1065, w1066, w1067, w1068, w1069, w1070, w1071, w1072, w1073, w1074, w1075, w1076, w1077, w1078, w1079, w1080, w1081, w1082, w1083, w1084, w1085, w1086, w1087, w1088, w1089, w1090, w1091, w1092, w1093, w1094, w1095, w1096, w1097, w1098, w1099, w1100, w1101, w1102, w1103, w1104, w1105, w1106, w1107, w1108, w1109, w1110, w1111, w1112, w1113, w1114, w1115, w1116, w1117, w1118, w1119, w1120, w1121, w1122, w1123, w1124, w1125, w1126, w1127, w1128, w1129, w1130, w1131, w1132, w1133, w1134, w1135, w1136, w1137, w1138, w1139, w1140, w1141, w1142, w1143, w1144, w1145, w1146, w1147, w1148, w1149, w1150, w1151, w1152, w1153, w1154, w1155, w1156, w1157, w1158, w1159, w1160, w1161, w1162, w1163, w1164, w1165, w1166, w1167, w1168, w1169, w1170, w1171, w1172, w1173, w1174, w1175, w1176, w1177, w1178, w1179, w1180, w1181, w1182, w1183, w1184, w1185, w1186, w1187, w1188, w1189, w1190, w1191, w1192, w1193, w1194, w1195, w1196, w1197, w1198, w1199, w1200, w1201, w1202, w1203, w1204, w1205, w1206, w1207, w1208, w1209, w1210, w1211, w1212, w1213, w1214, w1215, w1216, w1217, w1218, w1219, w1220, w1221, w1222, w1223, w1224, w1225, w1226, w1227, w1228, w1229, w1230, w1231, w1232, w1233, w1234, w1235, w1236, w1237, w1238, w1239, w1240, w1241, w1242, w1243, w1244, w1245, w1246, w1247, w1248, w1249, w1250, w1251, w1252, w1253, w1254, w1255, w1256, w1257, w1258, w1259;
        int far;
    }

    /** A char field past a halfword load's 8-bit offset. */
    static final class Near {
        /** Its fields read in a loop: the receiver stays known non-null. */
        int fieldsInLoop(int rounds) {
            int s = 0;
            for (int i = 0; i < rounds; i++) {
                s += n1 + c;
            }
            return s;
        }

        int n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13, n14, n15, n16, n17, n18, n19, n20, n21, n22, n23, n24, n25, n26, n27, n28, n29, n30, n31, n32, n33, n34, n35, n36, n37, n38, n39, n40, n41, n42, n43, n44, n45, n46, n47, n48, n49, n50, n51, n52, n53, n54, n55, n56, n57, n58, n59, n60, n61, n62, n63, n64, n65, n66, n67, n68, n69, n70, n71, n72, n73, n74, n75, n76, n77, n78, n79;
        char c;
        Object ref;
    }

    /** Listed apart, with short forward branches compiled without a branch. */
    static final class Forward {
        static int increment(int a, int b, int i) {
            if (a < b) {
                i++;
            }
            return i;
        }
    }

    static final class Lazy {
        static int x = 3;
    }

    static int counter;
    static byte small;

    static int seven() {
        return 7;
    }

    static void nothing() {
    }

    static void callsNothing() {
        nothing();
    }

    static int locals(int a, int b) {
        int c = a;
        int d = b;
        int e = c;
        c = d;
        return e;
    }

    static synchronized long syncStatic(long x) {
        return x;
    }

    static int virtualCall(Object o) {
        return o.hashCode();
    }

    static int interfaceCall(Action a, int x) {
        return a.act(x);
    }

    static int onNull() {
        Object o = null;
        return o.hashCode();
    }

    static void twoReturns() {
        try {
            callsNothing();
            return;
        } catch (RuntimeException e) {
            return;
        }
    }

    static void thrower(RuntimeException e) {
        throw e;
    }

    static int caught(Object o) {
        try {
            return o.hashCode();
        } catch (NullPointerException e) {
            return -1;
        }
    }

    static int three() {
        int a = 1;
        int b = 2;
        return a + b;
    }

    static int divideByZero() {
        int a = 7;
        int b = 0;
        return a / b;
    }

    static int quarter(int x) {
        return x / 4;
    }

    static int minusQuarter(int x) {
        return x / -4;
    }

    static int modEight(int x) {
        return x % 8;
    }

    static int seventh(int x) {
        return x / 7;
    }

    static int fiveMinus(int x) {
        return 5 - x;
    }

    static int shifts(int x, int n) {
        return (x << 33) + (x >>> 32) + (x >> n);
    }

    static int narrow() {
        int v = 200;
        return (byte) v;
    }

    static int decidedTrue() {
        int a = 3;
        int b = 5;
        if (a < b) {
            return 1;
        }
        return 2;
    }

    static int decidedFalse() {
        int a = 3;
        int b = 5;
        if (b < a) {
            return 1;
        }
        return 2;
    }

    static int zeroFirst(int x) {
        if (0 == x) {
            return 1;
        }
        return 2;
    }

    static int table(int x) {
        switch (x) {
            case 10:
                return 1;
            case 11:
                return 2;
            case 12:
                return 3;
            default:
                return 0;
        }
    }

    static int noPairs(int x) {
        switch (x) {
            default:
                return 1;
        }
    }

    static int constantKey() {
        int k = 11;
        switch (k) {
            case 10:
                return 1;
            case 11:
                return 2;
            case 12:
                return 3;
            default:
                return 0;
        }
    }

    static int maths(int x) {
        return Math.abs(x) + Math.max(3, 7);
    }

    static int sumTo(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
        }
        return s;
    }

    // A finalizable class's instance comes from a runtime call.
    static int weak(Object o) {
        return new java.lang.ref.WeakReference(o).get() == o ? 1 : 0;
    }

    static int freshArray() {
        int[] a = new int[10];
        a[3] = 5;
        // The counts stay below the new array until a call writes the
        // frame back.
        int[][] grid = new int[2][3];
        grid[1][2] = seven();
        return a[3] + a.length + grid[1][2];
    }

    static int wideField(Wide w) {
        return w.far + 1;
    }

    // An array of an interface type, whose class nothing initialises, is
    // allocated, not left to the interpreter.
    static int interfaceArray(int n) {
        Action[] actions = new Action[n];
        return actions.length;
    }

    static int nearChar(Near n) {
        return n.c + 1;
    }

    static void storeNulls(Object[] a, Near n) {
        a[0] = null;
        n.ref = null;
    }

    static int lazy(boolean go) {
        if (go) {
            return Lazy.x;
        }
        return 0;
    }

    static int statics() {
        counter++;
        small = -1;
        small = 1;
        return counter + small;
    }

    static int types(Object o) {
        String s = (String) o;
        return o instanceof String ? s.length() : 0;
    }

    static int locked(Object o) {
        synchronized (o) {
            return 1;
        }
    }

    private static int memory(int i, Wide w, Near n, Object[] a) {
        int sum = weak(w) + freshArray() + wideField(w) + nearChar(n) + lazy(false) + statics() + n.fieldsInLoop(2);
        interfaceArray(i % 3);
        storeNulls(a, n);
        sum += types(i % 2 == 0 ? "ab" : null) + locked(a);
        return sum;
    }

    private static int arithmetic(int i) {
        int sum = three() + quarter(i - 20) + minusQuarter(i - 20) + modEight(i - 20) + seventh(i - 20);
        sum += fiveMinus(i) + shifts(i, 33) + narrow() + decidedTrue() + decidedFalse() + zeroFirst(i % 2);
        sum += table(9 + i % 5) + noPairs(i) + constantKey() + maths(i - 20) + sumTo(i);
        sum += Forward.increment(i % 3, 1, i);
        try {
            sum += divideByZero();
        } catch (ArithmeticException e) {
            sum += 4;
        }
        return sum;
    }

    private static void pause() {
        try {
            Thread.sleep(45);
        } catch (InterruptedException e) {
            Out.printInt(-1);
        }
    }

    /** The hand-made action, or twice when it cannot be made. */
    private static Action order(Action twice) {
        try {
            return (Action) Class.forName("tests.JitShapesOrder").newInstance();
        } catch (Exception e) {
            Out.printInt(-2);
            return twice;
        }
    }

    public static void main(String[] args) {
        Object plain = new Object();
        Action twice = new Twice();
        Action order = order(twice);
        RuntimeException boom = new RuntimeException();
        Wide wide = new Wide();
        Near near = new Near();
        Object[] array = new Object[1];
        int sum = 0;
        for (int i = 0; i < 90; i++) {
            sum += seven();
            callsNothing();
            sum += locals(i, 1);
            sum += (int) syncStatic(i);
            sum += virtualCall(plain) == plain.hashCode() ? 1 : 0;
            sum += interfaceCall(twice, i);
            sum += order.act(i - 45);
            try {
                sum += onNull();
            } catch (NullPointerException e) {
                sum += 2;
            }
            twoReturns();
            try {
                thrower(boom);
            } catch (RuntimeException e) {
                sum += 3;
            }
            sum += caught(null);
            sum += arithmetic(i);
            sum += memory(i, wide, near, array);
            Out.printInt(sum);
            Out.newLine();
            if (i >= 20) {
                pause();
            }
            // A parameterless static native, called often enough to be
            // compiled.
            Thread.yield();
        }
    }
}
