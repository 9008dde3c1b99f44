// The one program that draws the 3D view: vertex source `VS` and fragment
// source `FS`. Vertex alpha and light double as material tags:
//   alpha 1 plain surface (rainbow/candy apply), 0.97 foliage (sways, opaque
//   in ultra), 0.80 / 0.62 / 0.54 shoreline top / open top / side of water;
//   light > 0.99 in the water pass waves, > 0.97 is a top face, > 1.2 glows.

export const VS = `
precision mediump float;
attribute vec3 aPos;
attribute vec2 aUV;
attribute vec4 aCol;
attribute float aLight;
uniform mat4 uMVP;
uniform mat4 uShadowMVP;
uniform float uTime;
uniform float uWaterMode;
uniform float uWaterQuality;
uniform float uUltra;
uniform float uRain;
varying vec2 vUV;
varying vec4 vCol;
varying float vLight;
varying vec3 vPos;
varying float vFog;
varying vec4 vShadow;

void main() {
  vec3 p = aPos;
  float t = uTime;
  if (uWaterMode > 0.5 && aLight > 0.99) {
    float amp = mix(0.018, 0.045, uWaterQuality);
    p.y += sin(1.7 * aPos.x + 2.1 * t) * amp + cos(2.3 * aPos.z - 1.7 * t) * amp
         + sin(3.7 * (aPos.x + aPos.z) - 3.1 * t) * amp * 0.6;
  }
  if (uUltra > 0.5 && uWaterMode < 0.5 && aCol.a > 0.955 && aCol.a < 0.985) {
    p.x += sin(t * (1.8 + 2.2 * uRain) + 0.7 * aPos.x + 0.9 * aPos.z) * (0.035 + 0.05 * uRain);
    p.z += cos(1.4 * t + 0.6 * aPos.z) * 0.025;
  }
  vUV = aUV;
  vCol = aCol;
  vLight = aLight;
  vPos = p;
  vShadow = uShadowMVP * vec4(p, 1.0);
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
uniform float uBlockMode;
uniform float uWaterMode;
uniform float uWaterQuality;
uniform float uUnderwater;
uniform float uUltra;
uniform float uShadowOn;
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
varying vec4 vShadow;

vec3 hsv(float h, float s, float v) {
  vec3 k = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
  return v * mix(vec3(1.0), k, s);
}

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

float lum3(vec4 c) { return (c.r + c.g + c.b) * 0.333; }

void main() {
  vec4 tex = texture2D(uTex, vUV);
  vec3 col = tex.rgb * vCol.rgb;
  float t = uTime;
  float q = uWaterQuality;
  float x = vPos.x, y = vPos.y, z = vPos.z;
  bool water = uWaterMode > 0.5;
  float light = vLight;

  if (vCol.a > 0.99) {
    if (uBlockMode > 0.5 && uBlockMode < 1.5) {
      float h = fract((x + 1.7 * y + z) * 0.045 + 0.08 * t);
      col = mix(col, hsv(h, 0.65, 1.0), 0.55);
    } else if (uBlockMode > 1.5) {
      col = mix(col, vec3(1.0, 0.62, 0.82), 0.38);
    }
  }
  float alpha = tex.a * vCol.a;

  if (water) {
    float wave = sin(2.2 * x + 2.4 * t) + sin(2.9 * z - 1.9 * t) + sin(1.25 * (x + z) + 1.2 * t);
    float sparkle = pow(max(0.0, wave / 3.0), mix(3.0, 7.0, q));
    col = mix(vec3(0.08, 0.32, 0.52), vec3(0.25, 0.55, 0.72), clamp(0.45 + 0.13 * wave + 0.18 * vCol.r, 0.0, 1.0));
    col += vec3(0.75, 0.92, 1.0) * sparkle * mix(0.18, 0.55, q);
    if (uUltra > 0.5) {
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
    }
    float d = min(min(fract(x), 1.0 - fract(x)), min(fract(z), 1.0 - fract(z)));
    float foam = (1.0 - smoothstep(0.015, 0.10, d)) * step(0.74, vCol.a) * (0.55 + 0.45 * sin(3.0 * t + 3.0 * x + 2.0 * z));
    col = mix(col, vec3(0.96, 1.0, 1.0), clamp(foam, 0.0, 0.85));
    alpha = clamp(vCol.a + 0.025 * wave + 0.12 * sparkle, 0.48, 0.90);
  } else if (uUnderwater > 0.5 && y < 5.4) {
    float c1 = sin(3.1 * x + 2.2 * t) * sin(2.7 * z - 1.8 * t);
    float c2 = sin(5.3 * x - 3.1 * t + 4.1 * z) * sin(4.7 * z + 2.6 * t);
    col *= 1.0 + max(0.0, c1) * mix(0.05, 0.16, q) + uUltra * max(0.0, c2) * 0.14;
  }

  bool foliage = vCol.a > 0.955 && vCol.a < 0.985;
  if (uUltra > 0.5 && !water && foliage) alpha = tex.a;

  if (uUltra > 0.5 && light < 1.2) light *= mix(0.82, 1.0, clamp(light, 0.0, 1.0));
  col *= light * uAmbient;

  bool lit = uUltra > 0.5 && !water && alpha > 0.9;
  if (lit && uShadowOn > 0.5) col *= mix(1.0, shadowFactor(), 0.85 * uDay);

  if (lit) {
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

  float f = smoothstep(uFogNear, uFogFar, vFog);
  if (uUltra > 0.5) f = 1.0 - exp(-2.2 * f * f);
  col = mix(col, uFogColor, clamp(f, 0.0, 1.0));

  if (alpha < 0.02) discard;
  gl_FragColor = vec4(col, alpha);
}
`;
