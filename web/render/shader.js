// The shader text that draws the 3D view: vertex source `VS`, fragment
// source `FS`, and `shaderSources(switches)`, the two with one program's
// compile-time switches defined at their head. Every quality level (and its
// water pass, and the opaque chunks' pass with sun shadows) is a program of
// its own, so that a fragment runs only the paths its level draws:
//   WATER_QUALITY  q, a float: 0 in "leve", 1 in "bonito", 2 in "ultra"
//   ULTRA          1 for the ultra look ("ultra", or the realistic mod)
//   WATER_PASS     1 while the chunks' water is drawn
//   SHADOWS        1 when the sun's shadow map is read (opaque chunks, "ultra")
//   BLOCK_MODE     the mods' block colouring: 0 none, 1 rainbow, 2 candy
//   SKY            1 for the sky backdrop: its tile is plain white and its
//                  alpha never low, so neither is read nor tested
// Vertex alpha and light double as material tags:
//   alpha 1 plain surface (rainbow/candy apply), 0.97 foliage (sways, opaque
//   in ultra), 0.80 / 0.62 / 0.54 shoreline top / open top / side of water;
//   light > 0.99 in the water pass waves, > 0.97 is a top face, > 1.2 glows.

// Attribute locations are bound before linking, the same in every program,
// so a buffer's vertex layout serves them all.
export const ATTRIBUTES = ['aPos', 'aUV', 'aCol', 'aLight'];
// Every uniform a main program may read, by its type.
export const UNIFORMS = {
  uMVP: 'mat4', uShadowMVP: 'mat4', uTex: 'int', uShadowMap: 'int', uFogColor: 'vec3', uSunDir: 'vec3',
  uCamPos: 'vec3', uRes: 'vec2', uAmbient: 'float', uFogNear: 'float', uFogFar: 'float', uTime: 'float',
  uUnderwater: 'float', uDay: 'float', uWet: 'float', uRain: 'float', uShadowRes: 'float',
};

export const VS = `
precision mediump float;
attribute vec3 aPos;
attribute vec2 aUV;
attribute vec4 aCol;
attribute float aLight;
uniform mat4 uMVP;
uniform mat4 uShadowMVP;
uniform float uTime;
uniform float uRain;
varying vec2 vUV;
varying vec4 vCol;
varying float vLight;
varying vec3 vPos;
varying float vFog;
#if SHADOWS
varying vec4 vShadow;
#endif

void main() {
  vec3 p = aPos;
  float t = uTime;
#if WATER_PASS
  if (aLight > 0.99) {
    float amp = mix(0.018, 0.045, WATER_QUALITY);
    p.y += sin(1.7 * aPos.x + 2.1 * t) * amp + cos(2.3 * aPos.z - 1.7 * t) * amp
         + sin(3.7 * (aPos.x + aPos.z) - 3.1 * t) * amp * 0.6;
  }
#elif ULTRA
  if (aCol.a > 0.955 && aCol.a < 0.985) {
    p.x += sin(t * (1.8 + 2.2 * uRain) + 0.7 * aPos.x + 0.9 * aPos.z) * (0.035 + 0.05 * uRain);
    p.z += cos(1.4 * t + 0.6 * aPos.z) * 0.025;
  }
#endif
#if !WATER_PASS
  vUV = aUV;
#endif
  vCol = aCol;
  vLight = aLight;
  vPos = p;
#if SHADOWS
  vShadow = uShadowMVP * vec4(p, 1.0);
#endif
  gl_Position = uMVP * vec4(p, 1.0);
  vFog = gl_Position.w;
}
`;

export const FS = `
precision mediump float;
uniform sampler2D uTex;
uniform sampler2D uShadowMap;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform float uFogNear;
uniform float uFogFar;
uniform float uTime;
uniform float uUnderwater;
uniform float uDay;
uniform vec3 uSunDir;
uniform vec3 uCamPos;
uniform float uWet;
uniform float uRain;
uniform vec2 uRes;
uniform float uShadowRes;
varying vec2 vUV;
varying vec4 vCol;
varying float vLight;
varying vec3 vPos;
varying float vFog;
#if SHADOWS
varying vec4 vShadow;
#endif

vec3 hsv(float h, float s, float v) {
  vec3 k = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
  return v * mix(vec3(1.0), k, s);
}

#if SHADOWS
float unpackDepth(vec4 c) {
  return c.r + c.g / 255.0 + c.b / 65025.0 + c.a / 16581375.0;
}

// Nine taps of the packed sun depth map: 0.36 in full shadow, 1 in full light.
float shadowFactor() {
  vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
  float lit = 0.0;
  for (int i = -1; i <= 1; i++) {
    for (int j = -1; j <= 1; j++) {
      vec2 uv = s.xy + vec2(float(i), float(j)) * 1.6 / uShadowRes;
      if (s.z - 0.0018 <= unpackDepth(texture2D(uShadowMap, uv))) lit += 1.0;
    }
  }
  return mix(0.36, 1.0, lit / 9.0);
}
#endif

float lum3(vec4 c) { return (c.r + c.g + c.b) * 0.333; }

void main() {
  float t = uTime;
  float x = vPos.x, y = vPos.y, z = vPos.z;
  float light = vLight;

#if WATER_PASS
  // Water takes neither colour nor alpha from the atlas.
  float wave = sin(2.2 * x + 2.4 * t) + sin(2.9 * z - 1.9 * t) + sin(1.25 * (x + z) + 1.2 * t);
  float sparkle = pow(max(0.0, wave / 3.0), mix(3.0, 7.0, WATER_QUALITY));
  vec3 col = mix(vec3(0.08, 0.32, 0.52), vec3(0.25, 0.55, 0.72), clamp(0.45 + 0.13 * wave + 0.18 * vCol.r, 0.0, 1.0));
  col += vec3(0.75, 0.92, 1.0) * sparkle * mix(0.18, 0.55, WATER_QUALITY);
#if ULTRA
  vec3 V = normalize(uCamPos - vPos);
  float fres = (1.0 - max(V.y, 0.0)) * (1.0 - max(V.y, 0.0));
  vec3 WN = normalize(vec3(0.14 * sin(4.3 * x + 2.6 * t) + 0.08 * sin(6.1 * z - 3.4 * t), 1.0,
                           0.14 * cos(4.9 * z - 2.2 * t)));
  vec3 R = reflect(-normalize(uSunDir), WN);
  float sunpath = pow(max(dot(R, V), 0.0), 90.0);
  col = mix(col, mix(vec3(0.30, 0.55, 0.80), vec3(0.75, 0.88, 1.0), clamp(R.y, 0.0, 1.0)),
            clamp(0.85 * fres + 0.12, 0.0, 0.92));
  col += vec3(1.0, 0.82, 0.45) * sunpath * 2.0 * uDay * (1.0 - 0.8 * uRain);
  col += vec3(0.5, 0.8, 1.0) * pow(max(0.0, wave / 3.0), 14.0) * 0.5;
#endif
  float d = min(min(fract(x), 1.0 - fract(x)), min(fract(z), 1.0 - fract(z)));
  float foam = (1.0 - smoothstep(0.015, 0.10, d)) * step(0.74, vCol.a) * (0.55 + 0.45 * sin(3.0 * t + 3.0 * x + 2.0 * z));
  col = mix(col, vec3(0.96, 1.0, 1.0), clamp(foam, 0.0, 0.85));
  float alpha = clamp(vCol.a + 0.025 * wave + 0.12 * sparkle, 0.48, 0.90);
#else
#if SKY
  vec4 tex = vec4(1.0);
#else
  vec4 tex = texture2D(uTex, vUV);
#endif
  vec3 col = tex.rgb * vCol.rgb;
#if BLOCK_MODE == 1
  if (vCol.a > 0.99) {
    float h = fract((x + 1.7 * y + z) * 0.045 + 0.08 * t);
    col = mix(col, hsv(h, 0.65, 1.0), 0.55);
  }
#elif BLOCK_MODE == 2
  if (vCol.a > 0.99) col = mix(col, vec3(1.0, 0.62, 0.82), 0.38);
#endif
  float alpha = tex.a * vCol.a;
  if (uUnderwater > 0.5 && y < 5.4) {
    float c1 = sin(3.1 * x + 2.2 * t) * sin(2.7 * z - 1.8 * t);
#if ULTRA
    float c2 = sin(5.3 * x - 3.1 * t + 4.1 * z) * sin(4.7 * z + 2.6 * t);
    col *= 1.0 + max(0.0, c1) * mix(0.05, 0.16, WATER_QUALITY) + max(0.0, c2) * 0.14;
#else
    col *= 1.0 + max(0.0, c1) * mix(0.05, 0.16, WATER_QUALITY);
#endif
  }
#if ULTRA
  // Foliage is drawn opaque, as its texture has it.
  if (vCol.a > 0.955 && vCol.a < 0.985) alpha = tex.a;
#endif
#endif

#if ULTRA
  if (light < 1.2) light *= mix(0.82, 1.0, clamp(light, 0.0, 1.0));
#endif
  col *= light * uAmbient;

#if ULTRA && !WATER_PASS
  if (alpha > 0.9) {
#if SHADOWS
    col *= mix(1.0, shadowFactor(), 0.85 * uDay);
#endif
    vec3 V = normalize(uCamPos - vPos);
    vec3 N = vLight > 0.97 ? vec3(0.0, 1.0, 0.0) : normalize(vec3(vLight - 0.86, 0.35, 0.94 - vLight));
    float e = 0.0016;
    float lx = lum3(texture2D(uTex, vUV + vec2(e, 0.0))) - lum3(texture2D(uTex, vUV - vec2(e, 0.0)));
    float ly = lum3(texture2D(uTex, vUV + vec2(0.0, e))) - lum3(texture2D(uTex, vUV - vec2(0.0, e)));
    N = normalize(N + vec3(-1.6 * lx, 0.0, -1.6 * ly));
    vec3 H = normalize(normalize(uSunDir) + V);
    float gloss = clamp(0.33 * (tex.r + tex.g + tex.b), 0.0, 1.0);
    float wet = max(y < 5.7 ? 0.55 : 0.0, uWet * (vLight > 0.97 ? 0.85 : 0.45));
    col *= 1.0 - 0.16 * uWet;
    float fres2 = pow(1.0 - max(dot(N, V), 0.0), 3.0);
    vec3 env = mix(vec3(0.35, 0.48, 0.62), vec3(0.72, 0.86, 1.0), clamp(0.5 * reflect(-V, N).y + 0.5, 0.0, 1.0));
    col = mix(col, env, clamp(fres2 * (0.10 + 0.30 * gloss + 0.55 * wet), 0.0, 0.65) * uDay);
    col += vec3(1.0, 0.88, 0.62) * pow(max(dot(N, H), 0.0), 64.0) * (0.12 + 0.30 * gloss + 1.1 * wet) * uDay * (1.0 - 0.75 * uRain);
    col *= mix(0.78, 1.0, clamp(light, 0.0, 1.0));
    col *= 0.92 + 0.08 * smoothstep(0.0, 0.35, fract(y));
    if (vLight > 1.2) col *= 1.45 + 0.22 * sin(7.0 * t + 3.0 * x);
    float lum = dot(col, vec3(0.299, 0.587, 0.114));
    col = mix(vec3(lum), col, 1.18);
    col = col * (2.51 * col + 0.03) / (col * (2.43 * col + 0.59) + 0.14);
    col = mix(col, col * vec3(0.94, 1.02, 1.08), clamp(1.0 - lum, 0.0, 1.0) * 0.35);
    col *= mix(vec3(1.0), vec3(1.07, 1.0, 0.89), 0.7 * uDay);
    vec2 g = gl_FragCoord.xy / max(uRes, vec2(1.0)) - 0.5;
    col *= 1.0 - 0.55 * dot(g, g);
  }
#endif

  float f = smoothstep(uFogNear, uFogFar, vFog);
#if ULTRA
  f = 1.0 - exp(-2.2 * f * f);
#endif
  col = mix(col, uFogColor, clamp(f, 0.0, 1.0));

#if !WATER_PASS && !SKY
  if (alpha < 0.02) discard;
#endif
  gl_FragColor = vec4(col, alpha);
}
`;

// The switches every program states, and their values for "leve".
const SWITCH_DEFAULTS = { WATER_QUALITY: 0, ULTRA: 0, WATER_PASS: 0, SHADOWS: 0, BLOCK_MODE: 0, SKY: 0 };

// { vs, fs } for one program: its switches (the defaults for those not
// given) as defines ahead of the shared text.
export function shaderSources(switches) {
  const s = { ...SWITCH_DEFAULTS, ...switches };
  const head = Object.keys(SWITCH_DEFAULTS).map((name) => {
    // WATER_QUALITY is arithmetic (a float), the others are tested by #if.
    const value = name === 'WATER_QUALITY' ? Number(s[name]).toFixed(1) : String(Math.trunc(s[name]));
    return `#define ${name} ${value}\n`;
  }).join('');
  return { vs: head + VS, fs: head + FS };
}

// The name a program is kept under: its switches in a fixed order.
export function switchesKey(switches) {
  const s = { ...SWITCH_DEFAULTS, ...switches };
  return Object.keys(SWITCH_DEFAULTS).map((name) => name + '=' + s[name]).join(',');
}
