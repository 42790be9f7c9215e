#include "kit/material/QtMaterialPalette.h"

namespace {

QColor rgb(unsigned value)
{
    return QColor::fromRgb(QRgb(value));
}

QColor rgba(int red, int green, int blue, qreal alpha)
{
    QColor colour(red, green, blue);
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

const QVector<QColor> &QtMaterialPalette::colors()
{
    // Built once, on first use, and kept until the process ends.
    static const QVector<QColor> palette = {
        rgb(0xffebee), // 0 red50
        rgb(0xffcdd2), // 1 red100
        rgb(0xef9a9a), // 2 red200
        rgb(0xe57373), // 3 red300
        rgb(0xef5350), // 4 red400
        rgb(0xf44336), // 5 red500
        rgb(0xe53935), // 6 red600
        rgb(0xd32f2f), // 7 red700
        rgb(0xc62828), // 8 red800
        rgb(0xb71c1c), // 9 red900
        rgb(0xff8a80), // 10 redA100
        rgb(0xff5252), // 11 redA200
        rgb(0xff1744), // 12 redA400
        rgb(0xd50000), // 13 redA700
        rgb(0xfce4ec), // 14 pink50
        rgb(0xf8bbd0), // 15 pink100
        rgb(0xf48fb1), // 16 pink200
        rgb(0xf06292), // 17 pink300
        rgb(0xec407a), // 18 pink400
        rgb(0xe91e63), // 19 pink500
        rgb(0xd81b60), // 20 pink600
        rgb(0xc2185b), // 21 pink700
        rgb(0xad1457), // 22 pink800
        rgb(0x880e4f), // 23 pink900
        rgb(0xff80ab), // 24 pinkA100
        rgb(0xff4081), // 25 pinkA200
        rgb(0xf50057), // 26 pinkA400
        rgb(0xc51162), // 27 pinkA700
        rgb(0xf3e5f5), // 28 purple50
        rgb(0xe1bee7), // 29 purple100
        rgb(0xce93d8), // 30 purple200
        rgb(0xba68c8), // 31 purple300
        rgb(0xab47bc), // 32 purple400
        rgb(0x9c27b0), // 33 purple500
        rgb(0x8e24aa), // 34 purple600
        rgb(0x7b1fa2), // 35 purple700
        rgb(0x6a1b9a), // 36 purple800
        rgb(0x4a148c), // 37 purple900
        rgb(0xea80fc), // 38 purpleA100
        rgb(0xe040fb), // 39 purpleA200
        rgb(0xd500f9), // 40 purpleA400
        rgb(0xaa00ff), // 41 purpleA700
        rgb(0xede7f6), // 42 deepPurple50
        rgb(0xd1c4e9), // 43 deepPurple100
        rgb(0xb39ddb), // 44 deepPurple200
        rgb(0x9575cd), // 45 deepPurple300
        rgb(0x7e57c2), // 46 deepPurple400
        rgb(0x673ab7), // 47 deepPurple500
        rgb(0x5e35b1), // 48 deepPurple600
        rgb(0x512da8), // 49 deepPurple700
        rgb(0x4527a0), // 50 deepPurple800
        rgb(0x311b92), // 51 deepPurple900
        rgb(0xb388ff), // 52 deepPurpleA100
        rgb(0x7c4dff), // 53 deepPurpleA200
        rgb(0x651fff), // 54 deepPurpleA400
        rgb(0x6200ea), // 55 deepPurpleA700
        rgb(0xe8eaf6), // 56 indigo50
        rgb(0xc5cae9), // 57 indigo100
        rgb(0x9fa8da), // 58 indigo200
        rgb(0x7986cb), // 59 indigo300
        rgb(0x5c6bc0), // 60 indigo400
        rgb(0x3f51b5), // 61 indigo500
        rgb(0x3949ab), // 62 indigo600
        rgb(0x303f9f), // 63 indigo700
        rgb(0x283593), // 64 indigo800
        rgb(0x1a237e), // 65 indigo900
        rgb(0x8c9eff), // 66 indigoA100
        rgb(0x536dfe), // 67 indigoA200
        rgb(0x3d5afe), // 68 indigoA400
        rgb(0x304ffe), // 69 indigoA700
        rgb(0xe3f2fd), // 70 blue50
        rgb(0xbbdefb), // 71 blue100
        rgb(0x90caf9), // 72 blue200
        rgb(0x64b5f6), // 73 blue300
        rgb(0x42a5f5), // 74 blue400
        rgb(0x2196f3), // 75 blue500
        rgb(0x1e88e5), // 76 blue600
        rgb(0x1976d2), // 77 blue700
        rgb(0x1565c0), // 78 blue800
        rgb(0x0d47a1), // 79 blue900
        rgb(0x82b1ff), // 80 blueA100
        rgb(0x448aff), // 81 blueA200
        rgb(0x2979ff), // 82 blueA400
        rgb(0x2962ff), // 83 blueA700
        rgb(0xe1f5fe), // 84 lightBlue50
        rgb(0xb3e5fc), // 85 lightBlue100
        rgb(0x81d4fa), // 86 lightBlue200
        rgb(0x4fc3f7), // 87 lightBlue300
        rgb(0x29b6f6), // 88 lightBlue400
        rgb(0x03a9f4), // 89 lightBlue500
        rgb(0x039be5), // 90 lightBlue600
        rgb(0x0288d1), // 91 lightBlue700
        rgb(0x0277bd), // 92 lightBlue800
        rgb(0x01579b), // 93 lightBlue900
        rgb(0x80d8ff), // 94 lightBlueA100
        rgb(0x40c4ff), // 95 lightBlueA200
        rgb(0x00b0ff), // 96 lightBlueA400
        rgb(0x0091ea), // 97 lightBlueA700
        rgb(0xe0f7fa), // 98 cyan50
        rgb(0xb2ebf2), // 99 cyan100
        rgb(0x80deea), // 100 cyan200
        rgb(0x4dd0e1), // 101 cyan300
        rgb(0x26c6da), // 102 cyan400
        rgb(0x00bcd4), // 103 cyan500
        rgb(0x00acc1), // 104 cyan600
        rgb(0x0097a7), // 105 cyan700
        rgb(0x00838f), // 106 cyan800
        rgb(0x006064), // 107 cyan900
        rgb(0x84ffff), // 108 cyanA100
        rgb(0x18ffff), // 109 cyanA200
        rgb(0x00e5ff), // 110 cyanA400
        rgb(0x00b8d4), // 111 cyanA700
        rgb(0xe0f2f1), // 112 teal50
        rgb(0xb2dfdb), // 113 teal100
        rgb(0x80cbc4), // 114 teal200
        rgb(0x4db6ac), // 115 teal300
        rgb(0x26a69a), // 116 teal400
        rgb(0x009688), // 117 teal500
        rgb(0x00897b), // 118 teal600
        rgb(0x00796b), // 119 teal700
        rgb(0x00695c), // 120 teal800
        rgb(0x004d40), // 121 teal900
        rgb(0xa7ffeb), // 122 tealA100
        rgb(0x64ffda), // 123 tealA200
        rgb(0x1de9b6), // 124 tealA400
        rgb(0x00bfa5), // 125 tealA700
        rgb(0xe8f5e9), // 126 green50
        rgb(0xc8e6c9), // 127 green100
        rgb(0xa5d6a7), // 128 green200
        rgb(0x81c784), // 129 green300
        rgb(0x66bb6a), // 130 green400
        rgb(0x4caf50), // 131 green500
        rgb(0x43a047), // 132 green600
        rgb(0x388e3c), // 133 green700
        rgb(0x2e7d32), // 134 green800
        rgb(0x1b5e20), // 135 green900
        rgb(0xb9f6ca), // 136 greenA100
        rgb(0x69f0ae), // 137 greenA200
        rgb(0x00e676), // 138 greenA400
        rgb(0x00c853), // 139 greenA700
        rgb(0xf1f8e9), // 140 lightGreen50
        rgb(0xdcedc8), // 141 lightGreen100
        rgb(0xc5e1a5), // 142 lightGreen200
        rgb(0xaed581), // 143 lightGreen300
        rgb(0x9ccc65), // 144 lightGreen400
        rgb(0x8bc34a), // 145 lightGreen500
        rgb(0x7cb342), // 146 lightGreen600
        rgb(0x689f38), // 147 lightGreen700
        rgb(0x558b2f), // 148 lightGreen800
        rgb(0x33691e), // 149 lightGreen900
        rgb(0xccff90), // 150 lightGreenA100
        rgb(0xb2ff59), // 151 lightGreenA200
        rgb(0x76ff03), // 152 lightGreenA400
        rgb(0x64dd17), // 153 lightGreenA700
        rgb(0xf9fbe7), // 154 lime50
        rgb(0xf0f4c3), // 155 lime100
        rgb(0xe6ee9c), // 156 lime200
        rgb(0xdce775), // 157 lime300
        rgb(0xd4e157), // 158 lime400
        rgb(0xcddc39), // 159 lime500
        rgb(0xc0ca33), // 160 lime600
        rgb(0xafb42b), // 161 lime700
        rgb(0x9e9d24), // 162 lime800
        rgb(0x827717), // 163 lime900
        rgb(0xf4ff81), // 164 limeA100
        rgb(0xeeff41), // 165 limeA200
        rgb(0xc6ff00), // 166 limeA400
        rgb(0xaeea00), // 167 limeA700
        rgb(0xfffde7), // 168 yellow50
        rgb(0xfff9c4), // 169 yellow100
        rgb(0xfff59d), // 170 yellow200
        rgb(0xfff176), // 171 yellow300
        rgb(0xffee58), // 172 yellow400
        rgb(0xffeb3b), // 173 yellow500
        rgb(0xfdd835), // 174 yellow600
        rgb(0xfbc02d), // 175 yellow700
        rgb(0xf9a825), // 176 yellow800
        rgb(0xf57f17), // 177 yellow900
        rgb(0xffff8d), // 178 yellowA100
        rgb(0xffff00), // 179 yellowA200
        rgb(0xffea00), // 180 yellowA400
        rgb(0xffd600), // 181 yellowA700
        rgb(0xfff8e1), // 182 amber50
        rgb(0xffecb3), // 183 amber100
        rgb(0xffe082), // 184 amber200
        rgb(0xffd54f), // 185 amber300
        rgb(0xffca28), // 186 amber400
        rgb(0xffc107), // 187 amber500
        rgb(0xffb300), // 188 amber600
        rgb(0xffa000), // 189 amber700
        rgb(0xff8f00), // 190 amber800
        rgb(0xff6f00), // 191 amber900
        rgb(0xffe57f), // 192 amberA100
        rgb(0xffd740), // 193 amberA200
        rgb(0xffc400), // 194 amberA400
        rgb(0xffab00), // 195 amberA700
        rgb(0xfff3e0), // 196 orange50
        rgb(0xffe0b2), // 197 orange100
        rgb(0xffcc80), // 198 orange200
        rgb(0xffb74d), // 199 orange300
        rgb(0xffa726), // 200 orange400
        rgb(0xff9800), // 201 orange500
        rgb(0xfb8c00), // 202 orange600
        rgb(0xf57c00), // 203 orange700
        rgb(0xef6c00), // 204 orange800
        rgb(0xe65100), // 205 orange900
        rgb(0xffd180), // 206 orangeA100
        rgb(0xffab40), // 207 orangeA200
        rgb(0xff9100), // 208 orangeA400
        rgb(0xff6d00), // 209 orangeA700
        rgb(0xfbe9e7), // 210 deepOrange50
        rgb(0xffccbc), // 211 deepOrange100
        rgb(0xffab91), // 212 deepOrange200
        rgb(0xff8a65), // 213 deepOrange300
        rgb(0xff7043), // 214 deepOrange400
        rgb(0xff5722), // 215 deepOrange500
        rgb(0xf4511e), // 216 deepOrange600
        rgb(0xe64a19), // 217 deepOrange700
        rgb(0xd84315), // 218 deepOrange800
        rgb(0xbf360c), // 219 deepOrange900
        rgb(0xff9e80), // 220 deepOrangeA100
        rgb(0xff6e40), // 221 deepOrangeA200
        rgb(0xff3d00), // 222 deepOrangeA400
        rgb(0xdd2c00), // 223 deepOrangeA700
        rgb(0xefebe9), // 224 brown50
        rgb(0xd7ccc8), // 225 brown100
        rgb(0xbcaaa4), // 226 brown200
        rgb(0xa1887f), // 227 brown300
        rgb(0x8d6e63), // 228 brown400
        rgb(0x795548), // 229 brown500
        rgb(0x6d4c41), // 230 brown600
        rgb(0x5d4037), // 231 brown700
        rgb(0x4e342e), // 232 brown800
        rgb(0x3e2723), // 233 brown900
        rgb(0xeceff1), // 234 blueGrey50
        rgb(0xcfd8dc), // 235 blueGrey100
        rgb(0xb0bec5), // 236 blueGrey200
        rgb(0x90a4ae), // 237 blueGrey300
        rgb(0x78909c), // 238 blueGrey400
        rgb(0x607d8b), // 239 blueGrey500
        rgb(0x546e7a), // 240 blueGrey600
        rgb(0x455a64), // 241 blueGrey700
        rgb(0x37474f), // 242 blueGrey800
        rgb(0x263238), // 243 blueGrey900
        rgb(0xfafafa), // 244 grey50
        rgb(0xf5f5f5), // 245 grey100
        rgb(0xeeeeee), // 246 grey200
        rgb(0xe0e0e0), // 247 grey300
        rgb(0xbdbdbd), // 248 grey400
        rgb(0x9e9e9e), // 249 grey500
        rgb(0x757575), // 250 grey600
        rgb(0x616161), // 251 grey700
        rgb(0x424242), // 252 grey800
        rgb(0x212121), // 253 grey900
        rgb(0x000000), // 254 black
        rgb(0xffffff), // 255 white
        rgba(0, 0, 0, 0.0), // 256 transparent
        rgba(0, 0, 0, 1.0), // 257 fullBlack
        rgba(0, 0, 0, 0.87), // 258 darkBlack
        rgba(0, 0, 0, 0.54), // 259 lightBlack
        rgba(0, 0, 0, 0.26), // 260 minBlack
        rgba(0, 0, 0, 0.12), // 261 faintBlack
        rgba(255, 255, 255, 1.0), // 262 fullWhite
        rgba(255, 255, 255, 0.87), // 263 darkWhite
        rgba(255, 255, 255, 0.54), // 264 lightWhite
    };
    return palette;
}

QColor QtMaterialPalette::color(QtMaterialColor entry)
{
    const int index = int(entry);
    return index >= 0 && index < kQtMaterialColorCount ? colors().at(index) : QColor();
}
